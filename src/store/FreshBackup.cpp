#include "FreshBackup.h"

#include "FirstRunBackup.h"
#include "SubfolderDeleteLoop.h"
#include "app/ArtworkLocations.h"
#include "platform/ItemExists.h"

namespace {

// More than a person could ask for within one second.
constexpr int kAsideAttempts = 100;

} // namespace

FreshBackup::FreshBackup(const ArtworkLocations& locations)
    : m_locations(locations)
{
}

QString FreshBackup::asideName(const QDateTime& when, int attempt)
{
    const QString dated = WorkingNames::Folder + u'-' + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    return attempt <= 1 ? dated : dated + u'-' + QString::number(attempt);
}

QCoro::Task<std::optional<FileHandle>> FreshBackup::take(QDateTime now)
{
    FirstRunBackup backup(m_locations);
    FileHandle fresh = m_locations.freshFolder();
    if (fresh.exists())
        co_await removeWithContent(fresh);
    co_await backup.buildWorkingFolder(fresh, QStringLiteral("fresh backup"));
    if (!backup.isWhole(fresh)) {
        co_await removeWithContent(fresh);
        co_return std::nullopt;
    }
    FileHandle working = m_locations.workingFolder();
    std::optional<FileHandle> aside;
    if (working.exists()) {
        // Scratch only: the previews unpack the art file anew into the new folder.
        co_await subfolderDeleteLoop(m_locations.desktopTemp());
        co_await subfolderDeleteLoop(m_locations.logoTemp());
        for (int attempt = 1; attempt <= kAsideAttempts && !aside; ++attempt) {
            const QString name = asideName(now, attempt);
            if (!resolvesAndExists(m_locations.libraryItem(name)) && working.rename(name))
                aside = working;
        }
        if (!aside) {
            co_await removeWithContent(fresh);
            co_return std::nullopt;
        }
    }
    if (!fresh.rename(WorkingNames::Folder)) {
        // The old folder goes back; the next start's clean-up removes the fresh one.
        if (aside)
            aside->rename(WorkingNames::Folder);
        co_return std::nullopt;
    }
    co_return aside ? aside : std::optional<FileHandle>(FileHandle());
}
