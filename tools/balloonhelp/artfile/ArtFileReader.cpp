/*
 * Validates an art file read through an ArtByteSource, then streams single entries on demand. open
 * reads the fixed header and checks the magic, version, flags and size limits. It then reads the
 * whole entry table and checks each record's bounds, name and order, checks that the entry data
 * tiles the rest of the file exactly, and checks the table CRC. The entries go into m_entries only
 * after every check passes. readEntry then moves one entry through a caller's buffer, feeding both
 * the sink and a running CRC that is compared at the end.
 */
#include "ArtFileReader.h"

#include "ArtByteSource.h"
#include "ArtChecksum.h"
#include "ArtFormat.h"
#include "ArtNames.h"
#include "LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

using namespace ArtFormat;

namespace {
// Builds messages such as "entry 3 checksum mismatch"; the index is zero-based.
std::string entryMessage(std::size_t index, std::string_view problem)
{
    return "entry " + std::to_string(index) + " " + std::string(problem);
}
}

ArtStatus ArtFileReader::open(const ArtByteSource& source)
{
    // Entries are cleared first, so a failed open leaves none from an earlier file.
    m_source = &source;
    m_entries.clear();
    if (ArtStatus status = readHeader(); !status.ok())
        return status;
    return readTable();
}

ArtStatus ArtFileReader::readHeader()
{
    const std::uint64_t fileSize = m_source->size();
    std::array<unsigned char, kHeaderSize> header{};
    // A file shorter than the header is read only up to its size, so the magic check can still
    // tell a foreign file from a truncated art file.
    const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kHeaderSize));
    if (ArtStatus status = m_source->readAt(0, header.data(), available); !status.ok())
        return status;

    // First layer: is this an art file at all?
    const std::size_t magicAvailable = std::min(available, kMagic.size());
    // Only the bytes present are compared: a 5-byte file that matches the magic's first 5 bytes
    // passes here and is reported as a truncated header.
    if (std::memcmp(header.data(), kMagic.data(), magicAvailable) != 0)
        return ArtStatus::failure("bad magic number");
    if (available < kHeaderSize)
        return ArtStatus::failure("truncated header");

    // Second layer: is it one this reader understands?
    const std::uint16_t version = LittleEndian::load16(header.data() + kHeaderVersionOffset);
    if (version != kVersion)
        return ArtStatus::failure("unsupported format version " + std::to_string(version));
    const std::uint16_t flags = LittleEndian::load16(header.data() + kHeaderFlagsOffset);
    if (flags != 0)
        return ArtStatus::failure("unsupported flags " + std::to_string(flags));

    m_count = LittleEndian::load32(header.data() + kHeaderCountOffset);
    m_tableSize = LittleEndian::load32(header.data() + kHeaderTableSizeOffset);
    m_tableCrc = LittleEndian::load32(header.data() + kHeaderTableCrcOffset);
    if (m_count > kMaxEntries)
        return ArtStatus::failure("too many entries (" + std::to_string(m_count) + ", at most "
                                  + std::to_string(kMaxEntries) + ")");
    if (m_tableSize > kMaxTableSize)
        return ArtStatus::failure("entry table too large (" + std::to_string(m_tableSize) + " bytes)");
    // fileSize is at least kHeaderSize by this point, so the subtraction cannot wrap.
    if (m_tableSize > fileSize - kHeaderSize)
        return ArtStatus::failure("truncated entry table");
    // Both factors are bounded above, so the product cannot overflow 64 bits.
    if (std::uint64_t{m_count} * kRecordFixedSize > m_tableSize)
        return ArtStatus::failure("entry table too small for " + std::to_string(m_count) + " entries");
    return ArtStatus::success();
}

ArtStatus ArtFileReader::readTable()
{
    const std::uint64_t fileSize = m_source->size();
    // Safe to allocate now: the size is capped and the file really holds that many bytes.
    std::vector<unsigned char> table(m_tableSize);
    if (ArtStatus status = m_source->readAt(kHeaderSize, table.data(), table.size()); !status.ok())
        return status;

    std::vector<ArtEntry> entries;
    entries.reserve(m_count);
    // First the table on its own: every record inside it, every name allowed and in order.
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        // at never exceeds table.size(), so comparing the remaining bytes cannot underflow.
        if (table.size() - at < kRecordFixedSize)
            return ArtStatus::failure(entryMessage(i, "record runs past the end of the entry table"));
        const unsigned char* record = table.data() + at;
        ArtEntry entry;
        entry.offset = LittleEndian::load64(record + kRecordOffsetOffset);
        entry.length = LittleEndian::load64(record + kRecordLengthOffset);
        entry.crc = LittleEndian::load32(record + kRecordCrcOffset);
        const std::size_t nameLength = LittleEndian::load16(record + kRecordNameLengthOffset);
        at += kRecordFixedSize;
        if (nameLength > kMaxNameLength)
            return ArtStatus::failure(entryMessage(i, "name longer than 255 bytes"));
        if (table.size() - at < nameLength)
            return ArtStatus::failure(entryMessage(i, "name runs past the end of the entry table"));
        // The name bytes are copied unchanged; ArtNames::problem alone decides which of them are
        // allowed.
        entry.name.assign(reinterpret_cast<const char*>(table.data() + at), nameLength);
        at += nameLength;

        if (const std::string_view problem = ArtNames::problem(entry.name); !problem.empty())
            return ArtStatus::failure(entryMessage(i, "has a forbidden name: " + std::string(problem)));
        if (i > 0) {
            // Comparing each name only with the one before it covers the whole table: a result of
            // zero means a duplicate, and a positive result means out of order.
            const int order = ArtNames::compare(entries.back().name, entry.name);
            if (order == 0)
                return ArtStatus::failure(entryMessage(i, "duplicates the name of entry " + std::to_string(i - 1)));
            if (order > 0)
                return ArtStatus::failure(entryMessage(i, "is out of order (names must be sorted bytewise)"));
        }
        entries.push_back(std::move(entry));
    }
    // Every table byte must belong to a record. For example, two records with names of 5 and 8
    // bytes use 22+5+22+8 = 57 bytes, so a 60-byte table fails with 3 extra bytes.
    if (at != table.size())
        return ArtStatus::failure("entry table has " + std::to_string(table.size() - at)
                                  + " bytes after its last record");

    // Then the data: entries must tile the rest of the file in table order, with no gaps,
    // overlaps or aliases. Every comparison is arranged so that nothing can overflow.
    std::uint64_t expectedOffset = kHeaderSize + std::uint64_t{m_tableSize};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ArtEntry& entry = entries[i];
        // Checking this first keeps fileSize - entry.offset below from wrapping.
        if (entry.offset > fileSize)
            return ArtStatus::failure(entryMessage(i, "offset is beyond the end of the file"));
        // With a 24-byte header and a 57-byte table, the first entry must start at 81; if it is
        // 100 bytes long, the next must start at 181.
        if (entry.offset != expectedOffset)
            return ArtStatus::failure(entryMessage(i, "offset " + std::to_string(entry.offset) + " should be "
                                                          + std::to_string(expectedOffset)
                                                          + " (entries overlap or leave a gap)"));
        if (entry.length > fileSize - entry.offset)
            return ArtStatus::failure(entryMessage(i, "is truncated: its data runs past the end of the file"));
        // Cannot overflow: length is at most fileSize - offset, so expectedOffset stays at most
        // fileSize.
        expectedOffset += entry.length;
    }
    // expectedOffset is at most fileSize here, so the difference counts the trailing bytes; with
    // zero entries the file must end right after the table.
    if (expectedOffset != fileSize)
        return ArtStatus::failure(std::to_string(fileSize - expectedOffset) + " trailing bytes after the last entry");
    // Checked last so that damage anywhere gets a precise message first; this catches what
    // still looks well-formed, such as a changed letter in a name.
    if (ArtChecksum::of(table.data(), table.size()) != m_tableCrc)
        return ArtStatus::failure("entry table checksum mismatch");

    m_entries = std::move(entries);
    return ArtStatus::success();
}

ArtStatus ArtFileReader::readEntry(std::size_t index, std::span<unsigned char> buffer, const Sink& sink) const
{
    // at() throws std::out_of_range for a bad index, including when open has not succeeded.
    const ArtEntry& entry = m_entries.at(index);
    // An empty buffer would make every piece zero bytes long and the loop would never advance.
    if (buffer.empty() && entry.length > 0)
        return ArtStatus::failure("no buffer to read entry data into");
    ArtChecksum checksum;
    std::uint64_t done = 0;
    while (done < entry.length) {
        // With a 1 MiB buffer, a 2.5 MiB entry is read in pieces of 1, 1 and 0.5 MiB.
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), entry.length - done));
        if (ArtStatus status = m_source->readAt(entry.offset + done, buffer.data(), piece); !status.ok())
            return status.withContext(entryMessage(index, "cannot be read"));
        checksum.add(buffer.data(), piece);
        // A sink failure is returned unchanged and stops the read.
        if (ArtStatus status = sink(buffer.data(), piece); !status.ok())
            return status;
        done += piece;
    }
    // For a zero-length entry the loop never runs, and the stored CRC must be 0.
    if (checksum.value() != entry.crc)
        return ArtStatus::failure(entryMessage(index, "checksum mismatch"));
    return ArtStatus::success();
}
