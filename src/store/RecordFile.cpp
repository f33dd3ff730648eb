#include "RecordFile.h"

#include "platform/FileHandle.h"
#include "platform/ItemExists.h"
#include "platform/SystemVersion.h"

namespace {

// A real record is a few hundred bytes.
constexpr qint64 kMaxRecordBytes = 64 * 1024;

} // namespace

std::optional<QMap<QString, QString>> readRecordFile(const FileHandle& record)
{
    const auto content = resolvesAndExists(record) ? record.readAll(kMaxRecordBytes) : std::nullopt;
    return content ? plistStrings(*content) : std::nullopt;
}
