#pragma once

#include "ArtEntry.h"
#include "ArtStatus.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

class ArtByteSource;

// Validates an art file's header and entry table, then streams entry data with checksums.
// Treats every file as hostile: nothing is trusted until open() has checked all of it.
class ArtFileReader {
public:
    // Receives one entry's data in pieces, in order.
    using Sink = std::function<ArtStatus(const unsigned char* data, std::size_t size)>;

    // Checks the header and the whole entry table against the source's size. On failure the
    // message names the first problem found, in the order docs/art-file-format.md lists.
    ArtStatus open(const ArtByteSource& source);

    const std::vector<ArtEntry>& entries() const { return m_entries; }

    // Feeds entry index's data to sink through buffer, then checks its CRC-32. The sink has
    // seen every byte by the time a mismatch is reported, so it must treat them as provisional.
    ArtStatus readEntry(std::size_t index, std::span<unsigned char> buffer, const Sink& sink) const;

private:
    ArtStatus readHeader();
    ArtStatus readTable();

    const ArtByteSource* m_source = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_tableSize = 0;
    std::uint32_t m_tableCrc = 0;
    std::vector<ArtEntry> m_entries;
};
