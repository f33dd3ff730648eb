/*
 * Builds an art file in one forward pass over the entry data. begin validates the names, computes
 * the table size, and starts data right after the header and the table. addEntry pulls bytes from
 * a Fill into the shared buffer and records each entry's offset, length and CRC; flush writes the
 * buffer at the next file position. finish flushes, then encodes the table and writes it, and
 * writes the header last, both at fixed offsets. The calls must come as begin, then one addEntry
 * per name, then finish.
 */
#include "ArtFileWriter.h"

#include "ArtChecksum.h"
#include "ArtFormat.h"
#include "ArtNames.h"
#include "LittleEndian.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace ArtFormat;

ArtFileWriter::ArtFileWriter(int fd, std::size_t bufferSize)
    : m_fd(fd), m_bufferSize(std::max<std::size_t>(bufferSize, 1)),
      m_buffer(std::make_unique_for_overwrite<unsigned char[]>(m_bufferSize))
{
}

ArtStatus ArtFileWriter::begin(std::vector<std::string> names)
{
    // The same cap the reader enforces on the header's entry count.
    if (names.size() > kMaxEntries)
        return ArtStatus::failure("too many files (" + std::to_string(names.size()) + ", at most "
                                  + std::to_string(kMaxEntries) + ")");
    std::uint64_t tableSize = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (const std::string_view problem = ArtNames::problem(names[i]); !problem.empty())
            return ArtStatus::failure(ArtNames::printable(names[i]) + ": " + std::string(problem));
        // Using >= 0 rejects duplicates as well as misordered names, matching the reader's checks.
        if (i > 0 && ArtNames::compare(names[i - 1], names[i]) >= 0)
            return ArtStatus::failure("entry names must be unique and sorted bytewise");
        // Names "a" and "bc" give a table of 22+1 + 22+2 = 47 bytes.
        tableSize += kRecordFixedSize + names[i].size();
    }
    // Cannot exceed kMaxTableSize given the limits checked above.
    m_tableSize = static_cast<std::uint32_t>(tableSize);
    m_entries.clear();
    m_entries.reserve(names.size());
    for (std::string& name : names)
        m_entries.push_back(ArtEntry{std::move(name), 0, 0, 0});
    m_added = 0;
    m_buffered = 0;
    // Data starts after the header and table, which finish() writes once they are known.
    m_written = kHeaderSize + std::uint64_t{m_tableSize};
    return ArtStatus::success();
}

ArtStatus ArtFileWriter::addEntry(const Fill& fill)
{
    if (m_added >= m_entries.size())
        return ArtStatus::failure("more entries added than announced");
    ArtEntry& entry = m_entries[m_added];
    // The offset counts bytes still in the buffer: with 81 written and 10 buffered, the entry
    // starts at 91.
    entry.offset = m_written + m_buffered;
    ArtChecksum checksum;
    for (;;) {
        // The buffer is flushed only when full, so many small entries share one write.
        if (m_buffered == m_bufferSize) {
            if (ArtStatus status = flush(); !status.ok())
                return status;
        }
        const std::span<unsigned char> space(m_buffer.get() + m_buffered, m_bufferSize - m_buffered);
        std::size_t got = 0;
        if (ArtStatus status = fill(space, got); !status.ok())
            return status;
        // A fill that reports 0 at once produces a zero-length entry with CRC 0.
        if (got == 0)
            break;
        // Limits got to the space offered, so a fill that reports too much cannot push m_buffered
        // past the buffer.
        got = std::min(got, space.size());
        checksum.add(space.data(), got);
        m_buffered += got;
        entry.length += got;
    }
    // Covers exactly the bytes from offset to offset+length, which is what the reader will
    // checksum.
    entry.crc = checksum.value();
    ++m_added;
    return ArtStatus::success();
}

ArtStatus ArtFileWriter::finish()
{
    if (m_added != m_entries.size())
        return ArtStatus::failure("fewer entries added than announced");
    if (ArtStatus status = flush(); !status.ok())
        return status;
    // The table can be encoded only now, because every entry's length and CRC is known.
    const std::vector<unsigned char> table = encodeTable();
    std::array<unsigned char, kHeaderSize> header{};
    std::copy(kMagic.begin(), kMagic.end(), header.begin());
    LittleEndian::store16(header.data() + kHeaderVersionOffset, kVersion);
    LittleEndian::store16(header.data() + kHeaderFlagsOffset, 0);
    LittleEndian::store32(header.data() + kHeaderCountOffset, static_cast<std::uint32_t>(m_entries.size()));
    LittleEndian::store32(header.data() + kHeaderTableSizeOffset, m_tableSize);
    LittleEndian::store32(header.data() + kHeaderTableCrcOffset, ArtChecksum::of(table.data(), table.size()));
    // The table goes right after the header, into the gap begin left before the data.
    if (ArtStatus status = writeAllAt(kHeaderSize, table.data(), table.size()); !status.ok())
        return status;
    return writeAllAt(0, header.data(), header.size());
}

std::vector<unsigned char> ArtFileWriter::encodeTable() const
{
    // m_tableSize, computed in begin, equals the sum of the record sizes this loop writes.
    std::vector<unsigned char> table(m_tableSize);
    std::size_t at = 0;
    for (const ArtEntry& entry : m_entries) {
        unsigned char* record = table.data() + at;
        LittleEndian::store64(record + kRecordOffsetOffset, entry.offset);
        LittleEndian::store64(record + kRecordLengthOffset, entry.length);
        LittleEndian::store32(record + kRecordCrcOffset, entry.crc);
        LittleEndian::store16(record + kRecordNameLengthOffset, static_cast<std::uint16_t>(entry.name.size()));
        std::copy(entry.name.begin(), entry.name.end(), record + kRecordFixedSize);
        at += kRecordFixedSize + entry.name.size();
    }
    return table;
}

ArtStatus ArtFileWriter::flush()
{
    // An empty buffer issues no write and leaves m_written unchanged.
    if (m_buffered == 0)
        return ArtStatus::success();
    const std::uint64_t start = m_written;
    if (ArtStatus status = writeAllAt(start, m_buffer.get(), m_buffered); !status.ok())
        return status;
    m_written += m_buffered;
    m_buffered = 0;
#ifdef SYNC_FILE_RANGE_WRITE
    // Starts writing this piece to disk now, while the next is being read, so the final fsync
    // has little left to wait for. Only a hint: fsync still decides durability.
    ::sync_file_range(m_fd, static_cast<off_t>(start), static_cast<off_t>(m_written - start), SYNC_FILE_RANGE_WRITE);
#endif
    return ArtStatus::success();
}

// Retries after EINTR and continues after partial writes; a write that makes no progress fails
// instead of looping forever.
ArtStatus ArtFileWriter::writeAllAt(std::uint64_t offset, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::pwrite(m_fd, data, size, static_cast<off_t>(offset));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return ArtStatus::systemFailure("cannot write", errno);
        }
        if (put == 0)
            return ArtStatus::failure("cannot write: no progress");
        data += put;
        size -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return ArtStatus::success();
}
