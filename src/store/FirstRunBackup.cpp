#include "FirstRunBackup.h"

#include "SubfolderDeleteLoop.h"
#include "ThreeAttempts.h"
#include "app/ArtworkLocations.h"
#include "app/SystemCode.h"
#include "app/StartupFailure.h"
#include "platform/MissingObject.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"

using namespace std::chrono_literals;

namespace {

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
    std::function<bool()> check = [copied] { return !copied.isEmpty() && copied.exists(); };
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

QCoro::Task<> FirstRunBackup::copyBackup()
{
    co_await createFolder(m_locations.workingFolder());
    co_await createFolder(m_locations.desktopApple());
    co_await createFolder(m_locations.desktopTemp());
    co_await createFolder(m_locations.logoApple());
    co_await createFolder(m_locations.logoTemp());
    co_await copyInto(m_locations.imageFile(), m_locations.desktopApple());
    co_await copyInto(m_locations.logoFile(), m_locations.logoApple());
}

QCoro::Task<bool> FirstRunBackup::takeBackup()
{
    bool resolved = true;
    try {
        co_await copyBackup();
    } catch (const MissingObject&) {
        resolved = false;
    }
    if (!resolved)
        co_await showStartupFailure(failureProblem(m_locations.row().code));
    co_return resolved;
}

QCoro::Task<bool> FirstRunBackup::takeOverEarlierBackup()
{
    bool resolved = true;
    try {
        Scheduler& scheduler = platform().scheduler;
        const FileHandle oldFolder = m_locations.oldImageBackupFolder();
        const FileHandle newFolder = m_locations.desktopApple();
        // An earlier folder without its DefaultDesktop__Apple folder leaves this handle empty;
        // using it ends the take-over with its message, and the folder, which the program does
        // not understand, stays.
        const FileHandle oldImage = oldFolder.child(WorkingNames::OldImage);
        if (oldImage.exists()) {
            // The copy replaces the fresh backup in one rename, so there is never a moment
            // without a backup, and a failed copy leaves the fresh one in place.
            co_await scheduler.pause(200ms);
            bool copied = oldImage.copyInto(newFolder);
            co_await scheduler.pause(200ms);
            if (!copied) {
                copied = oldImage.copyInto(newFolder);
                co_await scheduler.pause(200ms);
            }
            // The earlier version's image may be the only original left (it may have changed
            // the system's image since), so its folder stays until the image is safely across.
            if (!copied)
                co_return true;
        }
        const FileHandle prefs = m_locations.oldPrefsFolder();
        co_await subfolderDeleteLoop(prefs);
        prefs.remove();
        co_await scheduler.pause(200ms);
        if (prefs.exists()) {
            prefs.remove();
            co_await scheduler.pause(200ms);
        }
    } catch (const MissingObject&) {
        resolved = false;
    }
    if (!resolved)
        co_await showStartupFailure(takeOverFailureProblem());
    co_return resolved;
}

QCoro::Task<> FirstRunBackup::ensureArtFileBackup()
{
    if (!m_locations.imageBackup().exists())
        co_await copyInto(m_locations.imageFile(), m_locations.desktopApple());
}
