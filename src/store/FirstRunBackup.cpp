#include "FirstRunBackup.h"

#include "BackupOrigin.h"
#include "SubfolderDeleteLoop.h"
#include "platform/ItemExists.h"
#include "ThreeAttempts.h"
#include "app/ArtworkLocations.h"
#include "app/SystemCode.h"
#include "app/StartupFailure.h"
#include "platform/MissingObject.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/SystemError.h"
#include "platform/SystemInfo.h"

#include <cerrno>

using namespace std::chrono_literals;

namespace {

const QStringList kWorkingSubfolders = {WorkingNames::DesktopApple, WorkingNames::DesktopTemp,
                                        WorkingNames::LogoApple, WorkingNames::LogoTemp};

// The steps are named locals: GCC 12 destroys temporaries inside a co_await expression twice when
// the awaited coroutine throws.
QCoro::Task<> createFolder(FileHandle folder)
{
    std::function<void()> step = [folder] { folder.createFolder(); };
    std::function<bool()> check = [folder] { return folder.exists(); };
    co_await withThreeAttempts(std::move(step), std::move(check));
}

// The copy keeps the file's name, so the check looks for that name in the target folder.
QCoro::Task<> copyInto(FileHandle file, FileHandle folder)
{
    const FileHandle copied = folder.child(file.name());
    std::function<void()> step = [file, folder] { file.copyInto(folder); };
    std::function<bool()> check = [copied] { return resolvesAndExists(copied); };
    co_await withThreeAttempts(std::move(step), std::move(check));
}

} // namespace

FirstRunBackup::FirstRunBackup(const ArtworkLocations& locations)
    : m_locations(locations)
{
}

QString FirstRunBackup::failureProblem(qint32 code)
{
    switch (code) {
    case SystemCode::Leopard:
    case SystemCode::SnowLeopard:
        return problemText(QStringLiteral("#100/10.5-6"));
    case SystemCode::Lion:
        return problemText(QStringLiteral("#100/10.5-7"));
    case SystemCode::Lion74:
        return problemText(QStringLiteral("#100/10-7-4"));
    default:
        return problemText(QStringLiteral("#100/10-7-4/10-8"));
    }
}

QString FirstRunBackup::takeOverFailureProblem()
{
    return problemText(QStringLiteral("#110"));
}

QString FirstRunBackup::adoptionFailureProblem(const BackupSearch::Found& found, int error)
{
    const QString cause = error != 0 ? QStringLiteral(": ") + systemErrorText(error) : QString();
    return QStringLiteral("The backup found at “%1” could not be copied into the working folder%2.\n\n"
                          "Nothing was adopted, and the working folder is as it was.")
        .arg(found.folder.displayPath(), cause);
}

QCoro::Task<> FirstRunBackup::removeLeftovers()
{
    const FileHandle building = m_locations.buildingFolder();
    if (building.exists())
        co_await removeWithContent(building);
    // A fresh backup that did not get put in place; the working folder it was to replace, or the
    // one set aside, still holds every backup.
    const FileHandle fresh = m_locations.freshFolder();
    if (fresh.exists())
        co_await removeWithContent(fresh);
    // Copies of a backup found elsewhere, checked or adopted; the original stays where it is.
    const FileHandle found = m_locations.libraryItem(WorkingNames::FoundFolder);
    if (resolvesAndExists(found))
        co_await removeWithContent(found);
    const FileHandle working = m_locations.workingFolder();
    if (!working.isFolder())
        co_return;
    for (const FileHandle& folder : working.entries()) {
        // The record is written the same way as a copy, next to the folders.
        if (!folder.isFolder() && folder.name().startsWith(QLatin1String(kUnfinishedCopyPrefix)))
            folder.remove();
        if (!folder.isFolder())
            continue;
        for (const FileHandle& item : folder.entries()) {
            if (!item.isFolder() && item.name().startsWith(QLatin1String(kUnfinishedCopyPrefix)))
                item.remove();
        }
    }
}

bool FirstRunBackup::earlierBackupWaiting() const
{
    const qint32 code = m_locations.row().code;
    if (code != SystemCode::Leopard && code != SystemCode::SnowLeopard)
        return false;
    // Without a Preferences folder there can be no earlier version's folder in it.
    const FileHandle earlier = m_locations.oldPrefsFolder();
    return resolvesAndExists(earlier);
}

QCoro::Task<> FirstRunBackup::buildWorkingFolder(FileHandle building, QString taken)
{
    co_await createFolder(building);
    for (const QString& name : kWorkingSubfolders) {
        const FileHandle folder = building.child(name);
        co_await createFolder(folder);
    }
    const FileHandle imageFile = m_locations.imageFile();
    const FileHandle imageFolder = building.child(WorkingNames::DesktopApple);
    co_await copyInto(imageFile, imageFolder);
    const FileHandle logoFile = m_locations.logoFile();
    const FileHandle logoFolder = building.child(WorkingNames::LogoApple);
    co_await copyInto(logoFile, logoFolder);
    // Written with the backups, so a working folder in place always says where they came from.
    const FileHandle record = building.child(WorkingNames::OriginRecord);
    const BackupOrigin origin = BackupOrigin::current(platform().system);
    std::function<void()> step = [record, origin, taken] { origin.write(record, taken); };
    std::function<bool()> check = [record] { return resolvesAndExists(record); };
    co_await withThreeAttempts(std::move(step), std::move(check));
}

bool FirstRunBackup::isWhole(const FileHandle& building) const
{
    for (const QString& name : kWorkingSubfolders) {
        const FileHandle folder = building.child(name);
        if (folder.isEmpty() || !folder.isFolder())
            return false;
    }
    const FileHandle image = building.child(WorkingNames::DesktopApple).child(m_locations.imageFile().name());
    const FileHandle logo = building.child(WorkingNames::LogoApple).child(m_locations.logoFile().name());
    const FileHandle record = building.child(WorkingNames::OriginRecord);
    return image.exists() && logo.exists() && resolvesAndExists(record);
}

QCoro::Task<bool> FirstRunBackup::placeWorkingFolder()
{
    FileHandle building = m_locations.buildingFolder();
    if (!building.isFolder())
        co_return m_locations.workingFolder().exists();
    if (isWhole(building) && !m_locations.workingFolder().exists() && building.rename(WorkingNames::Folder))
        co_return true;
    // A backup that could not be taken is not reported; without a working folder the next start
    // takes it again.
    co_await removeWithContent(building);
    co_return false;
}

QCoro::Task<> FirstRunBackup::removeBuildingFolder()
{
    FileHandle building;
    try {
        building = m_locations.buildingFolder();
    } catch (const MissingObject&) {
        // Stays empty: a home whose Library does not resolve has no leftover to remove.
    }
    if (resolvesAndExists(building))
        co_await removeWithContent(building);
}

bool FirstRunBackup::adoptInto(const FileHandle& folder, const BackupSearch::Found& found) const
{
    const FileHandle scratch = m_locations.libraryItem(WorkingNames::FoundFolder);
    const FileHandle image = scratch.child(WorkingNames::DesktopApple).child(m_locations.row().imageFile.last());
    if (!image.copyInto(folder.child(WorkingNames::DesktopApple)))
        return false;
    if (!found.imageOnly) {
        const FileHandle logo = scratch.child(WorkingNames::LogoApple).child(m_locations.row().logoFile.last());
        if (!logo.copyInto(folder.child(WorkingNames::LogoApple)))
            return false;
    }
    const FileHandle record = folder.child(WorkingNames::OriginRecord);
    return BackupOrigin::current(platform().system).write(record, QStringLiteral("adopted"), found.folder.displayPath());
}

QCoro::Task<bool> FirstRunBackup::takeBackup(const BackupSearch::Found* adopting)
{
    bool resolved = true;
    bool adopted = true;
    int error = 0;
    try {
        const FileHandle building = m_locations.buildingFolder();
        co_await buildWorkingFolder(building, QStringLiteral("first start"));
        // Never a mix: a found backup that cannot be copied whole is not half adopted.
        if (adopting) {
            adopted = adoptInto(building, *adopting);
            error = adopted ? 0 : errno;
        }
        if (adopted && (adopting || !earlierBackupWaiting()))
            co_await placeWorkingFolder();
    } catch (const MissingObject&) {
        resolved = false;
    }
    if (!resolved || !adopted) {
        // A backup that misses a file is never put in place; the next start takes it again.
        const QString problem = resolved ? adoptionFailureProblem(*adopting, error) : failureProblem(m_locations.row().code);
        co_await removeBuildingFolder();
        co_await showStartupFailure(problem);
    }
    co_return resolved && adopted;
}

QCoro::Task<bool> FirstRunBackup::takeOverEarlierBackup()
{
    bool resolved = true;
    try {
        Scheduler& scheduler = platform().scheduler;
        const FileHandle building = m_locations.buildingFolder();
        // Without a whole fresh backup there is nothing to take over into; the earlier folder
        // stays for the next start.
        if (!building.isFolder())
            co_return true;
        const FileHandle oldFolder = m_locations.oldImageBackupFolder();
        const FileHandle newFolder = building.child(WorkingNames::DesktopApple);
        // An earlier folder without its DefaultDesktop__Apple folder leaves this handle empty;
        // using it ends the take-over with its message, and the folder, which the program does
        // not understand, stays.
        const FileHandle oldImage = oldFolder.child(WorkingNames::OldImage);
        bool copied = true;
        if (oldImage.exists()) {
            // The copy replaces the fresh backup in one rename, so there is never a moment
            // without a backup, and a failed copy leaves the fresh one in place.
            co_await scheduler.pause(200ms);
            copied = oldImage.copyInto(newFolder);
            co_await scheduler.pause(200ms);
            if (!copied) {
                copied = oldImage.copyInto(newFolder);
                co_await scheduler.pause(200ms);
            }
        }
        const bool placed = co_await placeWorkingFolder();
        // The earlier version's image may be the only original left (it may have changed the
        // system's image since), so its folder stays until the working folder holding that
        // image is in place.
        if (!copied || !placed)
            co_return true;
        const FileHandle prefs = m_locations.oldPrefsFolder();
        co_await removeWithContent(prefs);
        co_await scheduler.pause(200ms);
        if (prefs.exists()) {
            prefs.remove();
            co_await scheduler.pause(200ms);
        }
    } catch (const MissingObject&) {
        resolved = false;
    }
    if (!resolved) {
        // The fresh backup is whole and goes in place; the earlier folder stays as it is.
        try {
            co_await placeWorkingFolder();
        } catch (const MissingObject&) {
            // No Library folder to put it in; the next start is a first start again.
        }
        co_await showStartupFailure(takeOverFailureProblem());
    }
    co_return resolved;
}

QCoro::Task<> FirstRunBackup::ensureArtFileBackup()
{
    const auto origin = BackupOrigin::read(m_locations.originRecord());
    if (origin && !origin->sameSystemAs(BackupOrigin::current(platform().system)))
        co_return;
    if (!m_locations.imageBackup().exists())
        co_await copyInto(m_locations.imageFile(), m_locations.desktopApple());
}

void FirstRunBackup::adoptRecordless()
{
    // A folder without backups has nothing to say where they came from, and is left alone.
    const FileHandle record = m_locations.originRecord();
    const bool holdsBackups = resolvesAndExists(m_locations.desktopApple()) || resolvesAndExists(m_locations.logoApple());
    if (!record.isEmpty() && holdsBackups && !record.exists())
        BackupOrigin::current(platform().system).write(record, QStringLiteral("adopted"));
}
