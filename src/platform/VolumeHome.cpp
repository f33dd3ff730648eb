/*
 * Derives a stable key and a display name for a volume's root folder, locates the per-volume home
 * folders under the user's data folder, and creates them private to the user. keyOf and nameOf
 * both resolve the root through canonicalOrAbsolute, so the same folder reached by different paths
 * gives the same result. keyOf uses mountHolding to decide whether the root is a whole mounted
 * file system.
 */
#include "VolumeHome.h"

#include <QCryptographicHash>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace VolumeHome {

namespace {

fs::path canonicalOrAbsolute(const fs::path& path)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    // canonical() fails on a path that does not exist; the fallback still removes . and ..
    // components, so equal spellings match.
    return error ? fs::absolute(path, error).lexically_normal() : resolved;
}

bool isWithin(const fs::path& path, const fs::path& folder)
{
    const auto& p = path.native();
    const auto& f = folder.native();
    if (f == "/")
        return true;
    // The match must end at a component boundary: /mnt/mac holds /mnt/mac/Users but not
    // /mnt/macbook.
    return p.starts_with(f) && (p.size() == f.size() || p[f.size()] == '/');
}

fs::path userHome()
{
    // HOME wins when set and not empty; otherwise the password entry of the real user is used.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

} // namespace

QString keyOf(const fs::path& root, Volumes& volumes)
{
    const fs::path canonicalRoot = canonicalOrAbsolute(root);
    const auto mount = mountHolding(canonicalRoot, volumes.mountPoints());
    // A bind mount of a folder shares its file system's UUID with every other folder on it, so
    // only a mount of a whole file system is named by its UUID.
    if (mount && mount->folder == canonicalRoot && mount->root == "/") {
        const QString uuid = volumes.uuidOf(*mount);
        if (!uuid.isEmpty())
            return QStringLiteral("uuid-") + uuid;
    }
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(canonicalRoot.native()),
                                                       QCryptographicHash::Sha256);
    return QStringLiteral("path-") + QString::fromLatin1(digest.toHex().left(16));
}

fs::path volumesFolder()
{
    fs::path data;
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory convention requires.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        data = xdg;
    else if (const fs::path home = userHome(); !home.empty())
        data = home / ".local/share";
    else
        return {};
    return data / "sceneva" / "volumes";
}

fs::path folderFor(const QString& key)
{
    const fs::path volumes = volumesFolder();
    return volumes.empty() ? volumes : volumes / key.toStdString();
}

std::optional<QString> makeFolder(const fs::path& folder)
{
    const auto shown = [](const fs::path& path) { return QString::fromLocal8Bit(path.c_str()); };
    // For .../sceneva/volumes/KEY these are sceneva, volumes and KEY, in that order, so each
    // parent exists before its child is made.
    const fs::path own[] = {folder.parent_path().parent_path(), folder.parent_path(), folder};
    std::error_code error;
    // Only the data folder above sceneva is made here, with default permissions; if it cannot be
    // made, mkdir of sceneva below reports the failure.
    fs::create_directories(own[0].parent_path(), error);
    for (const fs::path& level : own) {
        // The backups of a volume, and which volumes there are, are nobody else's business.
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return QStringLiteral("The working folder “%1” could not be made: %2.")
                .arg(shown(level), QString::fromLocal8Bit(std::strerror(errno)));
        // Looked at through what was opened, so a link put there meanwhile is not followed.
        const int fd = ::open(level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // open fails on a link because of O_NOFOLLOW and on anything not a folder because of
        // O_DIRECTORY; lstat tells the link apart for its own message.
        if (fd < 0) {
            struct stat info {};
            if (::lstat(level.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
                return QStringLiteral("The working folder “%1” is a link. Sceneva keeps backups only in a real "
                                      "folder of your own; remove the link and start Sceneva again.")
                    .arg(shown(level));
            return QStringLiteral("The working folder “%1” is not a folder Sceneva can use: %2.")
                .arg(shown(level), QString::fromLocal8Bit(std::strerror(errno)));
        }
        struct stat info {};
        const bool ours = ::fstat(fd, &info) == 0 && info.st_uid == ::getuid();
        // mkdir's mode may be narrowed by the umask, and an existing folder may have any mode, so
        // anything but exactly 0700, set-id and sticky bits included, is reset through the open
        // descriptor.
        const bool privateNow = ours && ((info.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
        ::close(fd);
        if (!ours)
            return QStringLiteral("The working folder “%1” belongs to another user. Sceneva keeps backups only in "
                                  "a folder of your own; remove it and start Sceneva again.")
                .arg(shown(level));
        if (!privateNow)
            return QStringLiteral("The working folder “%1” could not be made private: %2.")
                .arg(shown(level), QString::fromLocal8Bit(std::strerror(errno)));
    }
    return std::nullopt;
}

std::optional<MountPoint> mountHolding(const fs::path& path, const std::vector<MountPoint>& mounts)
{
    std::optional<MountPoint> found;
    for (const MountPoint& mount : mounts) {
        // Since matching folders are prefixes of one path, equal lengths mean the same folder, and
        // >= lets the later entry win. For /mnt/mac/Users with mounts / and /mnt/mac, /mnt/mac is
        // found.
        if (isWithin(path, mount.folder)
            && (!found || mount.folder.native().size() >= found->folder.native().size()))
            found = mount;
    }
    return found;
}

QString nameOf(const fs::path& root)
{
    const fs::path canonicalRoot = canonicalOrAbsolute(root);
    const fs::path name = canonicalRoot.filename();
    // A root of / has an empty filename, hence "/"; /mnt/Macintosh HD gives "Macintosh HD".
    return name.empty() ? QStringLiteral("/") : QString::fromLocal8Bit(name.native().c_str());
}

} // namespace VolumeHome
