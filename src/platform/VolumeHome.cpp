#include "VolumeHome.h"

#include <QCryptographicHash>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace VolumeHome {

namespace {

fs::path canonicalOrAbsolute(const fs::path& path)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? fs::absolute(path, error).lexically_normal() : resolved;
}

bool isWithin(const fs::path& path, const fs::path& folder)
{
    const auto& p = path.native();
    const auto& f = folder.native();
    if (f == "/")
        return true;
    return p.starts_with(f) && (p.size() == f.size() || p[f.size()] == '/');
}

fs::path userHome()
{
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

fs::path folderFor(const QString& key)
{
    fs::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        data = xdg;
    else if (const fs::path home = userHome(); !home.empty())
        data = home / ".local/share";
    else
        return {};
    return data / "sceneva" / "volumes" / key.toStdString();
}

bool makeFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    // The backups of a volume are nobody else's business.
    fs::permissions(folder, fs::perms::owner_all, error);
    return fs::is_directory(folder, error);
}

std::optional<MountPoint> mountHolding(const fs::path& path, const std::vector<MountPoint>& mounts)
{
    std::optional<MountPoint> found;
    for (const MountPoint& mount : mounts) {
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
    return name.empty() ? QStringLiteral("/") : QString::fromLocal8Bit(name.native().c_str());
}

} // namespace VolumeHome
