/*
 * Builds JSON reports about a volume, its system release, the login artwork files and their
 * backups, and renders a report as indented text. status gathers the volume and system parts first
 * and stops there when no code is given. With a code, it locates the artwork through
 * ArtworkLocations, describes each file with file, and adds backups only when the working folder
 * exists. volumes describes each found candidate, pointing the shared SystemInfo at each root in
 * turn to read its key.
 */
#include "VolumeReport.h"

#include "Terminal.h"

#include "app/ArtworkLocations.h"
#include "platform/FileHandle.h"
#include "platform/Platform.h"
#include "platform/Sha256.h"
#include "platform/SystemInfo.h"
#include "platform/VolumeHome.h"
#include "store/BackupOrigin.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>

namespace fs = std::filesystem;

namespace VolumeReport {
namespace {

using Terminal::pathText;

// Copies the four fields of a backup's origin record into JSON.
QJsonObject originObject(const BackupOrigin& origin)
{
    return {{QStringLiteral("volumeKey"), origin.volumeKey},
            {QStringLiteral("volumeName"), origin.volumeName},
            {QStringLiteral("productVersion"), origin.productVersion},
            {QStringLiteral("buildVersion"), origin.buildVersion}};
}

QJsonObject volumeObject(SystemInfo& system)
{
    const fs::path root = system.volumeRoot();
    QJsonObject volume{{QStringLiteral("name"), system.volumeName()},
                       {QStringLiteral("root"), pathText(root)},
                       {QStringLiteral("key"), system.volumeKey()}};
    // When the volume's state is unknown, writable and freeBytes are null rather than guessed.
    const auto state = system.volumes().stateOf(root);
    volume.insert(QStringLiteral("writable"), state ? QJsonValue(!state->readOnly) : QJsonValue());
    volume.insert(QStringLiteral("freeBytes"), state ? QJsonValue(qint64(state->freeBytes)) : QJsonValue());
    return volume;
}

// supported is true exactly when a code was given, so an unsupported system reports code as null.
QJsonObject systemObject(SystemInfo& system, std::optional<qint32> code)
{
    const auto release = system.systemRelease();
    return {{QStringLiteral("productVersion"), release ? release->productVersion : QString()},
            {QStringLiteral("buildVersion"), release ? release->buildVersion : QString()},
            {QStringLiteral("supported"), code.has_value()},
            {QStringLiteral("code"), code ? QJsonValue(*code) : QJsonValue()}};
}

QJsonObject backupsObject(const ArtworkLocations& at, const QJsonObject& image, const QJsonObject& logo)
{
    SystemInfo& system = platform().system;
    // Each backup is described the same way as the current files, so its sha256 can be compared
    // with theirs.
    QJsonObject imageBackup = file(at.imageBackup());
    QJsonObject logoBackup = file(at.logoBackup());
    // The system shows its own artwork while its files are exactly the backed-up bytes.
    const auto sameBytes = [](const QJsonObject& backup, const QJsonObject& current) {
        // Both must be present: two absent files have no sha256, and their missing values would
        // otherwise compare equal.
        return backup.value(QStringLiteral("present")).toBool() && current.value(QStringLiteral("present")).toBool()
            && backup.value(QStringLiteral("sha256")) == current.value(QStringLiteral("sha256"));
    };
    imageBackup.insert(QStringLiteral("matchesCurrent"), sameBytes(imageBackup, image));
    logoBackup.insert(QStringLiteral("matchesCurrent"), sameBytes(logoBackup, logo));
    QJsonObject backups{{QStringLiteral("image"), imageBackup}, {QStringLiteral("logo"), logoBackup}};
    // When no origin record is read, origin is null and originMatches is true.
    const auto origin = BackupOrigin::read(at.originRecord());
    backups.insert(QStringLiteral("origin"), origin ? QJsonValue(originObject(*origin)) : QJsonValue());
    // A folder without a record comes from a build that kept none, and is this volume's own.
    const bool sameSystem = !origin || origin->sameSystemAs(BackupOrigin::current(system));
    backups.insert(QStringLiteral("originMatches"), sameSystem);
    return backups;
}

} // namespace

QJsonObject file(const FileHandle& file)
{
    // An empty handle reports an empty path and present false, and nothing more.
    QJsonObject report{{QStringLiteral("path"), file.isEmpty() ? QString() : file.displayPath()}};
    // A folder at the path counts as absent, just as a missing file does.
    const bool present = !file.isEmpty() && file.exists() && !file.isFolder();
    report.insert(QStringLiteral("present"), present);
    if (!present)
        return report;
    // When readAll gives nothing, readable is false and no size, dimensions or hash are reported.
    const std::optional<QByteArray> bytes = file.readAll(kMaxVolumeFileBytes);
    if (!bytes) {
        report.insert(QStringLiteral("readable"), false);
        return report;
    }
    report.insert(QStringLiteral("bytes"), qint64(bytes->size()));
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader(&buffer);
    // A format the reader does not recognise leaves width and height out, while bytes and sha256
    // are still reported.
    const QSize pixels = reader.size();
    if (pixels.isValid()) {
        report.insert(QStringLiteral("width"), pixels.width());
        report.insert(QStringLiteral("height"), pixels.height());
    }
    // toHex gives lowercase hex, so the backup and current hashes compare as plain strings.
    report.insert(QStringLiteral("sha256"),
                  QString::fromLatin1(Sha256::of(*bytes).toHex()));
    return report;
}

QJsonObject status(std::optional<qint32> code)
{
    SystemInfo& system = platform().system;
    QJsonObject report{{QStringLiteral("volume"), volumeObject(system)},
                       {QStringLiteral("system"), systemObject(system, code)}};
    // ArtworkLocations needs a code, so without one only volume and system are reported.
    if (!code)
        return report;
    const ArtworkLocations at(system, *code);
    const QJsonObject image = file(at.imageFile());
    const QJsonObject logo = file(at.logoFile());
    report.insert(QStringLiteral("image"), image);
    report.insert(QStringLiteral("logo"), logo);
    const FileHandle working = at.workingFolder();
    // Backups are described only when the working folder exists; otherwise backups is null.
    const bool haveBackups = !working.isEmpty() && working.exists();
    report.insert(QStringLiteral("workingFolder"),
                  QJsonObject{{QStringLiteral("path"), working.isEmpty() ? QString() : working.displayPath()},
                              {QStringLiteral("present"), haveBackups}});
    report.insert(QStringLiteral("backups"), haveBackups ? QJsonValue(backupsObject(at, image, logo)) : QJsonValue());
    return report;
}

QJsonArray volumes(const std::vector<VolumeCandidate>& found, bool homePerVolume)
{
    SystemInfo& system = platform().system;
    QJsonArray list;
    for (const VolumeCandidate& candidate : found) {
        // A candidate that did not answer gets only its name, its root and answered false.
        if (!candidate.answered) {
            list.append(QJsonObject{{QStringLiteral("name"), candidate.name},
                                    {QStringLiteral("root"), pathText(candidate.root)},
                                    {QStringLiteral("answered"), false}});
            continue;
        }
        // Repoints the shared platform SystemInfo at this root to read its key. The loop does not
        // restore it, so afterwards it stays on the last answered candidate.
        system.useVolumeRoot(candidate.root);
        const QString key = system.volumeKey();
        QJsonObject volume{{QStringLiteral("name"), candidate.name},
                           {QStringLiteral("root"), pathText(candidate.root)},
                           {QStringLiteral("productVersion"), candidate.release.productVersion},
                           {QStringLiteral("buildVersion"), candidate.release.buildVersion},
                           {QStringLiteral("key"), key},
                           {QStringLiteral("readOnly"), candidate.readOnly()},
                           {QStringLiteral("answered"), true}};
        volume.insert(QStringLiteral("freeBytes"),
                      candidate.state ? QJsonValue(qint64(candidate.state->freeBytes)) : QJsonValue());
        // sameUuidAs appears only when other roots share this candidate's UUID, and it lists their
        // paths.
        if (!candidate.sameUuid.empty()) {
            QJsonArray copies;
            for (const fs::path& copy : candidate.sameUuid)
                copies.append(pathText(copy));
            volume.insert(QStringLiteral("sameUuidAs"), copies);
        }
        // With homePerVolume, backups is true when the volume's home folder holds the program's
        // folder under Library; an empty home path gives false.
        if (homePerVolume) {
            const fs::path home = VolumeHome::folderFor(key);
            const bool backups = !home.empty() && fs::is_directory(home / "Library" / "com.dravik.sceneva");
            volume.insert(QStringLiteral("backups"), backups);
        }
        list.append(volume);
    }
    return list;
}

// Renders an object as key lines, with nested objects indented two more spaces under their key.
// For example, {volume:{writable:true}} at indent 0 gives "volume:" and then "  writable: yes".
QString text(const QJsonObject& object, int indent)
{
    QString lines;
    const QString pad(indent, QLatin1Char(' '));
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isObject()) {
            lines += pad + it.key() + QStringLiteral(":\n") + text(value.toObject(), indent + 2);
            continue;
        }
        QString shown;
        // Booleans show as yes or no, and null shows as a dash. Numbers go through toInteger,
        // which gives 0 for a value that is not whole; every number these reports insert is whole.
        if (value.isBool())
            shown = value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
        else if (value.isDouble())
            shown = QString::number(value.toInteger());
        else if (value.isNull())
            shown = QStringLiteral("-");
        else
            shown = value.toString();
        lines += pad + it.key() + QStringLiteral(": ") + shown + QLatin1Char('\n');
    }
    return lines;
}

} // namespace VolumeReport
