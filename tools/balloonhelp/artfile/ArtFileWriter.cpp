#include "ArtFileWriter.h"

#include "ArtChecksum.h"
#include "ArtFormat.h"
#include "ArtNames.h"
#include "LittleEndian.h"

#include <array>
#include <cerrno>
#include <unistd.h>

using namespace ArtFormat;

ArtFileWriter::ArtFileWriter(int fd) : m_fd(fd) {}

ArtStatus ArtFileWriter::begin(std::vector<std::string> names)
{
    if (names.size() > kMaxEntries)
        return ArtStatus::failure("too many files (" + std::to_string(names.size()) + ", at most "
                                  + std::to_string(kMaxEntries) + ")");
    std::uint64_t tableSize = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (const std::string_view problem = ArtNames::problem(names[i]); !problem.empty())
            return ArtStatus::failure(ArtNames::printable(names[i]) + ": " + std::string(problem));
        if (i > 0 && ArtNames::compare(names[i - 1], names[i]) >= 0)
            return ArtStatus::failure("entry names must be unique and sorted bytewise");
        tableSize += kRecordFixedSize + names[i].size();
    }
    // Cannot exceed kMaxTableSize given the limits checked above.
    m_tableSize = static_cast<std::uint32_t>(tableSize);
    m_entries.clear();
    m_entries.reserve(names.size());
    for (std::string& name : names)
        m_entries.push_back(ArtEntry{std::move(name), 0, 0, 0});
    m_added = 0;
    m_position = 0;

    // Placeholder header and table; finish() overwrites them in place.
    const std::vector<unsigned char> zeros(kHeaderSize + m_tableSize, 0);
    return writeAll(zeros.data(), zeros.size());
}

ArtStatus ArtFileWriter::addEntry(std::span<unsigned char> buffer, const Fill& fill)
{
    if (m_added >= m_entries.size())
        return ArtStatus::failure("more entries added than announced");
    ArtEntry& entry = m_entries[m_added];
    entry.offset = m_position;
    ArtChecksum checksum;
    for (;;) {
        std::size_t got = 0;
        if (ArtStatus status = fill(buffer, got); !status.ok())
            return status;
        if (got == 0)
            break;
        checksum.add(buffer.data(), got);
        if (ArtStatus status = writeAll(buffer.data(), got); !status.ok())
            return status;
        entry.length += got;
    }
    entry.crc = checksum.value();
    ++m_added;
    return ArtStatus::success();
}

ArtStatus ArtFileWriter::finish()
{
    if (m_added != m_entries.size())
        return ArtStatus::failure("fewer entries added than announced");
    const std::vector<unsigned char> table = encodeTable();
    std::array<unsigned char, kHeaderSize> header{};
    std::copy(kMagic.begin(), kMagic.end(), header.begin());
    LittleEndian::store16(header.data() + kHeaderVersionOffset, kVersion);
    LittleEndian::store16(header.data() + kHeaderFlagsOffset, 0);
    LittleEndian::store32(header.data() + kHeaderCountOffset, static_cast<std::uint32_t>(m_entries.size()));
    LittleEndian::store32(header.data() + kHeaderTableSizeOffset, m_tableSize);
    LittleEndian::store32(header.data() + kHeaderTableCrcOffset, ArtChecksum::of(table.data(), table.size()));
    if (ArtStatus status = writeAllAt(kHeaderSize, table.data(), table.size()); !status.ok())
        return status;
    return writeAllAt(0, header.data(), header.size());
}

std::vector<unsigned char> ArtFileWriter::encodeTable() const
{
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

ArtStatus ArtFileWriter::writeAll(const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(m_fd, data, size);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return ArtStatus::systemFailure("cannot write", errno);
        }
        if (put == 0)
            return ArtStatus::failure("cannot write: no progress");
        data += put;
        size -= static_cast<std::size_t>(put);
        m_position += static_cast<std::uint64_t>(put);
    }
    return ArtStatus::success();
}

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
