#include "FreshBackup.h"

#include "FirstRunBackup.h"
#include "SubfolderDeleteLoop.h"
#include "app/ArtworkLocations.h"
#include "ReplacedHistory.h"
#include "platform/ItemExists.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"

#include <cerrno>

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

FileHandle FreshBackup::originalFor(const FileHandle& systemFile) const
{
    const ReplacedHistory history(m_locations);
    const QByteArray now = ReplacedHistory::digestOf(systemFile);
    if (now.isEmpty() || !history.isOwnInstall(systemFile.name(), now))
        return {};
    const auto release = platform().system.systemRelease();
    const QString build = release ? release->buildVersion : QString();
    // The newest bytes this build had that were not an install of the program's own.
    const std::vector<ReplacedHistory::Entry> entries = history.entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const bool sameFile = it->copy.name() == systemFile.name();
        if (sameFile && it->build == build && !history.isOwnInstall(it->copy.name(), it->sha256))
            return it->copy;
    }
    const bool image = systemFile == m_locations.imageFile();
    const FileHandle earlier = image ? m_locations.desktopApple() : m_locations.logoApple();
    const FileHandle backup = earlier.isEmpty() ? FileHandle() : earlier.child(systemFile.name());
    return resolvesAndExists(backup) ? backup : FileHandle();
}

QCoro::Task<std::optional<FileHandle>> FreshBackup::take(QDateTime now, const BackupSearch::Found* adopting)
{
    FirstRunBackup backup(m_locations);
    FileHandle fresh = m_locations.freshFolder();
    if (fresh.exists())
        co_await removeWithContent(fresh);
    co_await backup.buildWorkingFolder(fresh, QStringLiteral("fresh backup"));
    m_adoptionError = 0;
    if (adopting && !backup.adoptInto(fresh, *adopting)) {
        // Taken now: the removal below sets errno of its own.
        m_adoptionError = errno;
        co_await removeWithContent(fresh);
        co_return std::nullopt;
    }
    // A system file that holds a picture this program installed is no original: its backup is
    // what that install replaced, as the history kept it, or else the earlier backup.
    const std::pair<FileHandle, QString> files[] = {{m_locations.imageFile(), WorkingNames::DesktopApple},
                                                    {m_locations.logoFile(), WorkingNames::LogoApple}};
    for (const auto& file : files) {
        // An adopted backup's image stands; its logo too, unless it brought none.
        const bool adoptedHere = adopting && (file.second == WorkingNames::DesktopApple || !adopting->imageOnly);
        const FileHandle original = adoptedHere ? FileHandle() : originalFor(file.first);
        if (!original.isEmpty() && !original.copyInto(fresh.child(file.second))) {
            co_await removeWithContent(fresh);
            co_return std::nullopt;
        }
    }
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
