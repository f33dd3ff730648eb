/*
 * Keeps, in a history folder in the Library, the bytes each system file had before the program
 * replaced it, and records of what it installed in their place. keepBeforeReplace() hashes the
 * system file and returns at once when keeps() finds those bytes in the first-run backup or a
 * history entry. Otherwise it builds the entry under a ".building-" name: copy, re-hash the copy,
 * write the record, rename. recordInstall() writes loose "Installed-" property lists beside the
 * entries, which installs() and isOwnInstall() read back. entries() reads only whole entries, and
 * removeLeftovers() clears what an interrupted build left.
 */
#include "ReplacedHistory.h"

#include "RecordFile.h"

#include "app/ArtworkLocations.h"
#include "platform/ItemExists.h"
#include "platform/MissingObject.h"
#include "platform/Platform.h"
#include "platform/Sha256.h"
#include "platform/SystemInfo.h"
#include "platform/SystemVersion.h"

#include <QMap>

namespace {

// The record inside each entry folder; entries() skips any folder without a readable one.
const QString kRecord = QStringLiteral("Entry.plist");
// Marks an entry still being built: entries() skips it, removeLeftovers() deletes it, and
// keepBeforeReplace() treats it as taking its name.
const QString kBuildingPrefix = QStringLiteral(".building-");
// Install records are plain files; installs() tells them from entries by this prefix and by their
// not being folders.
const QString kInstallPrefix = QStringLiteral("Installed-");
// More entries than a person could make within one second.
constexpr int kNameAttempts = 100;

// Record keys. File and VolumeKey are written only for entries, and both readers require FileName
// and SHA256.
const QString kFile = QStringLiteral("File");
const QString kFileName = QStringLiteral("FileName");
const QString kBuild = QStringLiteral("ProductBuildVersion");
const QString kVersion = QStringLiteral("ProductVersion");
const QString kVolume = QStringLiteral("VolumeKey");
const QString kDigest = QStringLiteral("SHA256");
const QString kTaken = QStringLiteral("Taken");

// An entry being built holds at most its copy and its record, and no folder.
void removeBuilding(const FileHandle& building)
{
    // Nothing was created, so there is nothing to remove.
    if (!resolvesAndExists(building))
        return;
    // Items are removed one by one without recursion, which the rule above allows; the folder goes
    // last.
    for (const FileHandle& item : building.entries())
        item.remove();
    building.remove();
}

QString stampOf(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

} // namespace

ReplacedHistory::ReplacedHistory(const ArtworkLocations& locations)
    : m_locations(locations)
{
}

// readAll() is capped at kMaxVolumeFileBytes. When no bytes come back the digest is empty, and
// every caller takes an empty digest as "cannot tell".
QByteArray ReplacedHistory::digestOf(const FileHandle& file)
{
    if (!resolvesAndExists(file))
        return {};
    const std::optional<QByteArray> bytes = file.readAll(kMaxVolumeFileBytes);
    if (!bytes)
        return {};
    return Sha256::of(*bytes).toHex();
}

// Attempt 3 adds ".03" after the time. The "-" that follows an unnumbered stamp sorts before ".",
// so the first entry of a second still sorts ahead of the numbered ones. An empty build is written
// as "unknown".
QString ReplacedHistory::entryName(const QDateTime& when, const QString& build, const QString& fileName, int attempt)
{
    // A second entry within the same second is numbered after the time, so that the names still
    // sort in the order the entries were made.
    QString stamp = stampOf(when);
    if (attempt > 1)
        stamp += QStringLiteral(".%1").arg(attempt, 2, 10, QLatin1Char('0'));
    return stamp + u'-' + (build.isEmpty() ? QStringLiteral("unknown") : build) + u'-' + fileName;
}

// Empty when the Library cannot be resolved or the item is not a folder, so a plain file of that
// name counts as no history.
FileHandle ReplacedHistory::folder(bool create) const
{
    FileHandle history;
    try {
        history = m_locations.libraryItem(WorkingNames::History);
    } catch (const MissingObject&) {
        // No Library folder: there is no history to read, and none can be written.
        return {};
    }
    // A failed creation is caught by the isFolder() test below.
    if (create && !history.isEmpty() && !history.exists())
        history.createFolder();
    return history.isEmpty() || !history.isFolder() ? FileHandle() : history;
}

std::vector<ReplacedHistory::Entry> ReplacedHistory::entries() const
{
    std::vector<Entry> found;
    const FileHandle history = folder(false);
    if (history.isEmpty())
        return found;
    // Install records fail the folder test and are skipped along with building folders.
    for (const FileHandle& item : history.entries()) {
        if (!item.isFolder() || item.name().startsWith(kBuildingPrefix))
            continue;
        const auto record = readRecordFile(item.child(kRecord));
        if (!record || !record->contains(kFileName) || !record->contains(kDigest))
            continue;
        // The copy is the file named by the record inside the entry folder; Taken is invalid when
        // missing or unparsable.
        Entry entry{item,
                    item.child(record->value(kFileName)),
                    record->value(kFile),
                    record->value(kBuild),
                    record->value(kVersion),
                    record->value(kDigest).toLatin1(),
                    QDateTime::fromString(record->value(kTaken), Qt::ISODate)};
        // An entry whose kept file has gone is left out.
        if (resolvesAndExists(entry.copy))
            found.push_back(std::move(entry));
    }
    // The names begin with the date, so their order is the order they were taken in.
    return found;
}

// An empty digest never matches, so unreadable bytes never count as kept. The first-run backup
// folders are checked before the history.
bool ReplacedHistory::keeps(const QString& fileName, const QByteArray& sha256) const
{
    if (sha256.isEmpty())
        return false;
    std::vector<FileHandle> backupFolders;
    try {
        // These calls may throw; the history alone then decides.
        backupFolders = {m_locations.desktopApple(), m_locations.logoApple()};
    } catch (const MissingObject&) {
        // No Library folder, so no first-run backup either.
    }
    for (const FileHandle& backups : backupFolders) {
        const FileHandle backup = backups.isEmpty() ? FileHandle() : backups.child(fileName);
        if (resolvesAndExists(backup) && digestOf(backup) == sha256)
            return true;
    }
    for (const Entry& entry : entries()) {
        // The copy is hashed again, so one changed since it was written no longer counts as
        // keeping the bytes.
        if (entry.copy.name() == fileName && entry.sha256 == sha256 && digestOf(entry.copy) == sha256)
            return true;
    }
    return false;
}

// Missing file: true, since nothing is replaced. Unreadable: false. Already kept: true, with made
// left untouched.
bool ReplacedHistory::keepBeforeReplace(const FileHandle& systemFile, const QDateTime& now, FileHandle* made)
{
    if (!resolvesAndExists(systemFile))
        return true;
    const QByteArray digest = digestOf(systemFile);
    if (digest.isEmpty())
        return false;
    const QString fileName = systemFile.name();
    if (keeps(fileName, digest))
        return true;
    // The history folder is created only when an entry is actually to be written.
    const FileHandle history = folder(true);
    if (history.isEmpty())
        return false;
    const auto release = platform().system.systemRelease();
    const QString build = release ? release->buildVersion : QString();
    QString name;
    for (int attempt = 1; attempt <= kNameAttempts && name.isEmpty(); ++attempt) {
        const QString candidate = entryName(now, build, fileName, attempt);
        // A name is free only when neither its building form nor its whole form exists. A leftover
        // from a killed build therefore never collides with the new entry.
        const bool taken = resolvesAndExists(history.child(kBuildingPrefix + candidate))
                           || resolvesAndExists(history.child(candidate));
        if (!taken)
            name = candidate;
    }
    if (name.isEmpty())
        return false;
    FileHandle building = history.child(kBuildingPrefix + name);
    // removeBuilding() cleans up whatever part of the folder a failed creation may have made.
    if (!building.createFolder()) {
        removeBuilding(building);
        return false;
    }
    // The copy must be the bytes that were hashed: a file changed in between is not what the
    // record says, and the entry is not put in place.
    const QMap<QString, QString> record{{kFile, QString::fromStdString(systemFile.volumePath().string())},
                                        {kFileName, fileName},
                                        {kBuild, build},
                                        {kVersion, release ? release->productVersion : QString()},
                                        {kVolume, platform().system.volumeKey()},
                                        {kDigest, QString::fromLatin1(digest)},
                                        {kTaken, now.toString(Qt::ISODate)}};
    // The steps short-circuit in order, and the rename comes last, so the entry appears under its
    // real name only after its copy is checked and its record written.
    const bool whole = systemFile.copyInto(building) && digestOf(building.child(fileName)) == digest
                       && building.child(kRecord).writeWhole(plistDocument(record)) && building.rename(name);
    if (!whole) {
        removeBuilding(building);
        return false;
    }
    if (made)
        *made = building;
    return true;
}

// Hashes the installed file, but records it under the system file's name, which is the name
// isOwnInstall() is later asked about.
bool ReplacedHistory::recordInstall(const FileHandle& installed, const QString& systemFileName, const QDateTime& now)
{
    const QByteArray digest = digestOf(installed);
    const FileHandle history = folder(true);
    if (digest.isEmpty() || history.isEmpty())
        return false;
    const auto release = platform().system.systemRelease();
    const QString build = release ? release->buildVersion : QString();
    const QMap<QString, QString> record{{kFileName, systemFileName},
                                        {kBuild, build},
                                        {kDigest, QString::fromLatin1(digest)},
                                        {kTaken, now.toString(Qt::ISODate)}};
    // The first free name of up to 100 attempts is written; when all are taken the install goes
    // unrecorded and false is returned.
    for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
        const QString name = kInstallPrefix + entryName(now, build, systemFileName, attempt) + QStringLiteral(".plist");
        const FileHandle file = history.child(name);
        if (!resolvesAndExists(file))
            return file.writeWhole(plistDocument(record));
    }
    return false;
}

// Unlike entries(), nothing is checked on disk beyond the record itself.
std::vector<ReplacedHistory::Install> ReplacedHistory::installs() const
{
    std::vector<Install> found;
    const FileHandle history = folder(false);
    if (history.isEmpty())
        return found;
    for (const FileHandle& item : history.entries()) {
        if (item.isFolder() || !item.name().startsWith(kInstallPrefix))
            continue;
        const auto record = readRecordFile(item);
        if (record && record->contains(kFileName) && record->contains(kDigest))
            found.push_back({record->value(kFileName), record->value(kBuild), record->value(kDigest).toLatin1()});
    }
    return found;
}

// An empty build matches an install made on any build.
bool ReplacedHistory::isOwnInstall(const QString& fileName, const QByteArray& sha256, const QString& build) const
{
    for (const Install& install : installs()) {
        if (install.fileName == fileName && install.sha256 == sha256 && (build.isEmpty() || install.build == build))
            return true;
    }
    return false;
}

// Deletes building folders and loose unfinished-copy files; whole entries and install records
// stay.
void ReplacedHistory::removeLeftovers() const
{
    const FileHandle history = folder(false);
    if (history.isEmpty())
        return;
    for (const FileHandle& item : history.entries()) {
        if (item.isFolder() && item.name().startsWith(kBuildingPrefix))
            removeBuilding(item);
        else if (!item.isFolder() && item.name().startsWith(QLatin1String(kUnfinishedCopyPrefix)))
            item.remove();
    }
}
