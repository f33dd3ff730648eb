#pragma once

#include "ArtEntry.h"
#include "ArtStatus.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Writes an art file to a seekable descriptor in one pass over the data: a placeholder header
// and table first, then each entry's data, then the real table once lengths and CRCs are known.
// Data goes through one fixed buffer that collects many small entries per write.
class ArtFileWriter {
public:
    // Puts the next piece of an entry's data into space and sets got; got == 0 ends the entry.
    using Fill = std::function<ArtStatus(std::span<unsigned char> space, std::size_t& got)>;

    explicit ArtFileWriter(int fd, std::size_t bufferSize);

    // names must already be in table order and obey the naming rules the reader enforces.
    ArtStatus begin(std::vector<std::string> names);
    // Streams the next entry, in the order given to begin().
    ArtStatus addEntry(const Fill& fill);
    // Writes the last data and then the real header and table over the placeholders.
    // Does not sync or close.
    ArtStatus finish();

private:
    ArtStatus flush();
    ArtStatus writeAllAt(std::uint64_t offset, const unsigned char* data, std::size_t size);
    std::vector<unsigned char> encodeTable() const;

    int m_fd;
    // Not cleared first: only what the entries fill is ever written out.
    std::size_t m_bufferSize;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_buffered = 0;
    std::vector<ArtEntry> m_entries;
    std::size_t m_added = 0;
    std::uint64_t m_written = 0;  // bytes of the file already handed to the system
    std::uint32_t m_tableSize = 0;
};
