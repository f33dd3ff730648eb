/*
 * Checks, before a privileged step starts, whether the folder its destination lies in is on a
 * volume the system reports read-only. If it is, builds the refusal text from the volume's name
 * and a remount line for the mount holding that folder. An empty destination, or one whose path
 * cannot be resolved, gets no refusal.
 */
#include "WritableDestination.h"

#include "platform/MissingObject.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "platform/VolumeHome.h"

namespace fs = std::filesystem;

namespace {

QString quoted(const fs::path& path)
{
    return QString::fromLocal8Bit(shellQuoted(QByteArray::fromStdString(path.native())));
}

// One command line that makes the mount writable again.
QString remountAdvice(const MountPoint& mount)
{
    // An hfsplus mount gets an unmount-and-mount line built from the mount's folder and source,
    // not a remount.
    if (mount.type == u"hfsplus")
        return QStringLiteral("Linux mounts a journaled HFS+ volume read-only. Mount it again with “force”:\n"
                              "sudo umount %1 && sudo mount -t hfsplus -o force,rw %2 %1\n"
                              "or turn its journal off on a Mac first.")
            .arg(quoted(mount.folder), quoted(mount.source));
    // A bind mount's own read-only flag is changed on the bind mount alone.
    const QString options = mount.root == "/" ? QStringLiteral("remount,rw") : QStringLiteral("remount,bind,rw");
    // A mount whose root is "/" gets remount,rw; any other root, as a bind mount of a subfolder
    // has, gets remount,bind,rw.
    return QStringLiteral("Remount it writable, for example:\nsudo mount -o %1 %2").arg(options, quoted(mount.folder));
}

} // namespace

std::optional<QString> readOnlyRefusal(const FileHandle& destination)
{
    if (destination.isEmpty())
        return std::nullopt;
    fs::path folder;
    // replacementPath can throw MissingObject; the destination then cannot be checked, so no
    // refusal is given.
    try {
        const fs::path path = destination.replacementPath();
        folder = destination.isFolder() ? path : path.parent_path();
    } catch (const MissingObject&) {
        return std::nullopt;
    }
    SystemInfo& system = platform().system;
    const auto state = system.volumes().stateOf(folder);
    // An unknown state counts as writable.
    if (!state || !state->readOnly)
        return std::nullopt;
    std::error_code error;
    const fs::path canonical = fs::canonical(folder, error);
    // Canonical, so links lead to the mount that really holds the folder; if that fails, the path
    // as given is used.
    const auto mount = VolumeHome::mountHolding(error ? folder : canonical, system.volumes().mountPoints());
    const QString name = mount ? VolumeHome::nameOf(mount->folder) : system.volumeName();
    const QString advice = mount ? remountAdvice(*mount)
                                 : QStringLiteral("Remount it writable, then try again.");
    return QStringLiteral("The volume “%1” is mounted read-only, so Sceneva cannot change its login artwork.\n\n"
                          "%2\n\nNothing was changed.")
        .arg(name, advice);
}
