/*
 * Builds, compares and stores where a working folder's backups came from, and decides whether a
 * restore may put them back. current reads the volume and release through SystemInfo, and toRecord
 * and write store them as a flat property list of strings. read turns a record back into an
 * origin. checkRestore sets the record beside the system found now: a match allows the restore,
 * the same volume on another build is asked about, and anything else is refused with a message
 * naming both.
 */
#include "BackupOrigin.h"

#include "RecordFile.h"

#include "platform/ItemExists.h"
#include "platform/SystemInfo.h"
#include "platform/SystemVersion.h"

#include <QMap>

namespace {

const QString kKey = QStringLiteral("VolumeKey");
const QString kName = QStringLiteral("VolumeName");
const QString kVersion = QStringLiteral("ProductVersion");
const QString kBuild = QStringLiteral("ProductBuildVersion");
const QString kTaken = QStringLiteral("Taken");
const QString kAdoptedFrom = QStringLiteral("AdoptedFrom");

} // namespace

BackupOrigin BackupOrigin::current(SystemInfo& system)
{
    // When the release cannot be read, version and build stay empty, so two such origins on one
    // volume still count as the same system.
    const auto release = system.systemRelease();
    return {system.volumeKey(), system.volumeName(), release ? release->productVersion : QString(),
            release ? release->buildVersion : QString()};
}

bool BackupOrigin::sameSystemAs(const BackupOrigin& other) const
{
    // The volume name is left out, so a renamed volume still matches on its key, version and
    // build.
    return volumeKey == other.volumeKey && productVersion == other.productVersion
           && buildVersion == other.buildVersion;
}

QString BackupOrigin::description() const
{
    // Example: build "12C60" gives " (12C60)" after the version number, while an empty build adds
    // nothing.
    const QString build = buildVersion.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(buildVersion);
    return QStringLiteral("“%1” (%2), Mac OS X %3%4").arg(volumeName, volumeKey, productVersion, build);
}

QByteArray BackupOrigin::toRecord(const QString& taken, const QString& adoptedFrom) const
{
    QMap<QString, QString> strings{{kKey, volumeKey},
                                   {kName, volumeName},
                                   {kVersion, productVersion},
                                   {kBuild, buildVersion},
                                   {kTaken, taken}};
    // The adoptedFrom key is written only for an adopted backup, so other records lack it.
    if (!adoptedFrom.isEmpty())
        strings.insert(kAdoptedFrom, adoptedFrom);
    return plistDocument(strings);
}

std::optional<BackupOrigin> BackupOrigin::read(const FileHandle& record)
{
    const auto strings = readRecordFile(record);
    // The name is not required, unlike the key, version and build.
    if (!strings || !strings->contains(kKey) || !strings->contains(kVersion) || !strings->contains(kBuild))
        return std::nullopt;
    return BackupOrigin{strings->value(kKey), strings->value(kName), strings->value(kVersion),
                        strings->value(kBuild)};
}

bool BackupOrigin::write(const FileHandle& record, const QString& taken, const QString& adoptedFrom) const
{
    return record.writeWhole(toRecord(taken, adoptedFrom));
}

RestoreCheck checkRestore(const FileHandle& record, SystemInfo& system)
{
    RestoreCheck check;
    check.now = BackupOrigin::current(system);
    // With no record, kind keeps its default, Allowed, and origin stays empty; an empty handle
    // writes nothing.
    if (!resolvesAndExists(record)) {
        // Adopted again, as the start would have done, so the record is there from now on.
        if (!record.isEmpty())
            check.now.write(record, QStringLiteral("adopted"));
        return check;
    }
    check.origin = BackupOrigin::read(record);
    if (check.origin && check.origin->sameSystemAs(check.now))
        return check;
    // The same volume after a system update: its backups are its own originals of an older
    // build, which the person may choose to put back.
    if (check.origin && check.origin->volumeKey == check.now.volumeKey && !check.now.buildVersion.isEmpty()) {
        check.kind = RestoreCheck::Kind::OtherBuild;
        return check;
    }
    check.kind = RestoreCheck::Kind::Refused;
    const QString unreadable = QStringLiteral("unknown: its record cannot be read (%1)").arg(record.displayPath());
    // origin is empty here when read found the record unreadable or missing a required field.
    const QString from = check.origin ? check.origin->description() : unreadable;
    check.refusal = QStringLiteral("The original artwork cannot be restored here: its backup was taken from another "
                                   "volume, or its record cannot be read, and it would replace this system's own "
                                   "artwork.\n\n"
                                   "The backup came from: %1\nFound now: %2\n\n"
                                   "Nothing was changed. If the artwork shown now is this system's own, choose "
                                   "“Take Fresh Backup…” in the Sceneva menu to back it up.")
                        .arg(from, check.now.description());
    return check;
}
