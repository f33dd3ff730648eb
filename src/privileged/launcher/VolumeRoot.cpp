#include "VolumeRoot.h"

#include "LauncherProtocol.h"

#include "platform/OpenInRoot.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>

using namespace LauncherProtocol;

namespace {

constexpr char kSystemVersion[] = "System/Library/CoreServices/SystemVersion.plist";

LauncherResult refused(const std::string& why)
{
    return {kRefused, why};
}

// Whether the launcher's own mount namespace holds the mount with this id. Mount ids are unique
// across namespaces, so a mount of another namespace (one a user made for himself, reached
// through a /proc link) is not listed.
LauncherResult inOwnNamespace(std::uint64_t mountId, const std::string& shown)
{
    const Descriptor table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    struct statfs kind {};
    if (!table.valid() || ::fstatfs(table.get(), &kind) != 0 || kind.f_type != PROC_SUPER_MAGIC)
        return refused("cannot read the launcher's own mount table to check the volume '" + shown + "'");
    std::string text;
    char block[8192];
    for (ssize_t got; (got = ::read(table.get(), block, sizeof block)) != 0;) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return refused("cannot read the launcher's own mount table to check the volume '" + shown + "'");
        }
        text.append(block, size_t(got));
    }
    // Each line starts with the mount's id.
    const std::string wanted = std::to_string(mountId) + ' ';
    for (size_t line = 0; line < text.size();) {
        if (text.compare(line, wanted.size(), wanted) == 0)
            return {kDone, {}};
        const size_t end = text.find('\n', line);
        if (end == std::string::npos)
            break;
        line = end + 1;
    }
    return refused("the volume '" + shown + "' is on a mount of another mount namespace");
}

} // namespace

LauncherResult openVolumeRoot(const std::string& path, const Caller& caller, Descriptor* root)
{
    {
        // The root is the folder the user opened: it must be one the user can reach. A
        // /proc/PID/root or /proc/PID/fd link would lead into the mount tree of a namespace the
        // user made, where his own bind mounts decide what a path inside the volume is.
        const CallerRights rights(caller);
        if (!rights.valid())
            return {kFailed, "cannot take the caller's rights"};
        open_how how{};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_MAGICLINKS;
        const Descriptor slash(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        *root = Descriptor(int(::syscall(SYS_openat2, slash.get(), path.c_str(), &how, sizeof how)));
    }
    if (!root->valid()) {
        const int error = errno;
        if (error == ELOOP)
            return refused("the volume '" + path + "' is reached through a /proc link or a loop of links");
        if (error == ENOENT || error == ENOTDIR)
            return refused("there is no folder '" + path + "'");
        // Root's own folders are not the caller's to name.
        if (error == EACCES)
            return refused("the user who asked cannot reach the volume '" + path + "'");
        return {statusForError(error), "cannot open the volume '" + path + "': " + std::strerror(error)};
    }

    struct statx where {};
    if (::statx(root->get(), "", AT_EMPTY_PATH, STATX_MNT_ID | STATX_TYPE | STATX_INO, &where) != 0
        || !(where.stx_mask & STATX_MNT_ID))
        return refused("cannot tell which mount holds the volume '" + path + "'");
    if (const LauncherResult own = inOwnNamespace(where.stx_mnt_id, path); own.status != kDone)
        return own;

    // A plain file of the volume's own file system, not a link, not found behind a mount.
    const Descriptor version(openInRoot(root->get(), kSystemVersion, O_PATH | O_NOFOLLOW, RESOLVE_NO_XDEV));
    struct stat info {};
    struct stat volume {};
    if (!version.valid() || ::fstat(version.get(), &info) != 0 || ::fstat(root->get(), &volume) != 0
        || !S_ISREG(info.st_mode) || info.st_dev != volume.st_dev)
        return refused("'" + path + "' holds no Mac OS X system: /" + kSystemVersion
                       + " is not a regular file on the volume's own file system");
    return {kDone, {}};
}
