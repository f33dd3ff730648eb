/*
 * Three checks of an art file share one pass: readEveryEntry opens the file through ArtFileSource
 * and ArtFileReader, reads the entries in table order through one reused stream buffer, and hands
 * each whole entry to a callback. Each public check differs only in what its callback records and
 * what it demands once the pass has ended; a failed read always makes the answer false.
 */
#include "ArtFileCheck.h"

#include "FileHandle.h"

#include "ArtFileReader.h"
#include "ArtFileSource.h"
#include "ArtFormat.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

// Reads every entry, checksums checked, and hands each whole entry to take; false at the first
// problem, or when take refuses an entry.
bool readEveryEntry(const FileHandle& file, const std::function<bool(const std::string& name, const QByteArray& data)>& take)
{
    // An empty handle, or a size that cannot be known (negative), fails before anything is opened.
    if (file.isEmpty() || file.fileSize() < 0)
        return false;
    ArtFileSource source;
    ArtFileReader reader;
    if (!source.open(file.resolvedPath().native()).ok() || !reader.open(source).ok())
        return false;
    std::vector<unsigned char> buffer(ArtFormat::kStreamBufferSize);
    for (std::size_t i = 0; i < reader.entries().size(); ++i) {
        QByteArray data;
        // With no take, the bytes are dropped as they stream, so a whole-file check never holds an
        // entry in memory.
        const auto keep = [&data, &take](const unsigned char* bytes, std::size_t size) {
            if (take)
                data.append(reinterpret_cast<const char*>(bytes), qsizetype(size));
            return ArtStatus::success();
        };
        if (!reader.readEntry(i, buffer, keep).ok())
            return false;
        if (take && !take(reader.entries()[i].name, data))
            return false;
    }
    return true;
}

} // namespace

bool isWholeArtFile(const FileHandle& file)
{
    return readEveryEntry(file, nullptr);
}

bool artFileNames(const FileHandle& file, const QStringList& names)
{
    std::set<std::string> missing;
    for (const QString& name : names)
        missing.insert(name.toStdString());
    // Duplicate names are accepted here: erasing an already erased name does nothing.
    const bool whole = readEveryEntry(file, [&missing](const std::string& name, const QByteArray&) {
        missing.erase(name);
        return true;
    });
    return whole && missing.empty();
}

bool artFileHolds(const FileHandle& file, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    std::map<std::string, QByteArray> expected;
    for (const auto& [name, data] : entries)
        expected.emplace(name.toStdString(), data);
    std::set<std::string> found;
    const bool whole = readEveryEntry(file, [&](const std::string& name, const QByteArray& data) {
        const auto wanted = expected.find(name);
        if (wanted == expected.end())
            return true;
        // A second copy of a wanted name fails the insert and stops the pass; entries nobody asked
        // for pass untouched.
        return found.insert(name).second && data == wanted->second;
    });
    // Each wanted name must have been seen; with duplicate names in entries, only the first one's
    // bytes are expected.
    return whole && found.size() == expected.size();
}
