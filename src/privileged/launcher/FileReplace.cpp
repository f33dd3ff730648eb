#include "FileReplace.h"

#include "LauncherProtocol.h"
#include "VolumeRoot.h"

#include "platform/OpenInRoot.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

using namespace LauncherProtocol;

namespace {

#ifdef SCENEVA_LAUNCHER_STEP_HOOK
// Test builds only; the installed launcher has neither hook, so no caller can reach them.
// SCENEVA_LAUNCHER_KILL_AFTER=n kills the process right after its n-th step that changes the
// file system, as a power loss there would.
void stepDone()
{
    static int done = 0;
    static const char* limit = std::getenv("SCENEVA_LAUNCHER_KILL_AFTER");
    if (limit && ++done == std::atoi(limit))
        std::raise(SIGKILL);
}
// A file SOURCE.stop next to the source stops the launcher before it resolves anything in the
// volume, so that a test can change the volume in between, through pkexec too (which passes no
// environment on). The test continues it with SIGCONT.
void beforeResolving(const std::string& source)
{
    if (::access((source + ".stop").c_str(), F_OK) == 0)
        std::raise(SIGSTOP);
}
// SCENEVA_LAUNCHER_NAMED_TEMPORARY=1 takes the named temporary file that a file system without
// unnamed ones gets.
bool unnamedTemporaries()
{
    return std::getenv("SCENEVA_LAUNCHER_NAMED_TEMPORARY") == nullptr;
}
#else
void stepDone() {}
void beforeResolving(const std::string&) {}
bool unnamedTemporaries()
{
    return true;
}
#endif

LauncherResult done()
{
    return {kDone, {}};
}

LauncherResult refused(const std::string& why)
{
    return {kRefused, why};
}

LauncherResult failed(const std::string& what, const std::string& path, int error)
{
    return {statusForError(error), what + " '" + path + "': " + std::strerror(error)};
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

bool copyData(int from, int to)
{
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, block, sizeof block);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(to, block + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            written += put;
        }
    }
}

std::string temporaryPrefix(const std::string& name)
{
    return "." + name + ".sceneva-";
}

// Temporary files that a killed earlier run left for this name; only regular files are removed.
void removeLeftovers(int folder, const std::string& name)
{
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    const std::string prefix = temporaryPrefix(name);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        struct stat info {};
        if (entryName.size() == prefix.size() + 6 && entryName.compare(0, prefix.size(), prefix) == 0
            && ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

// A free name for a temporary file next to name, empty when no randomness is available.
std::string temporaryName(const std::string& name)
{
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != sizeof random)
        return {};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string suffix;
    for (unsigned char byte : random)
        suffix += digits[byte % 62];
    return temporaryPrefix(name) + suffix;
}

// A named temporary file, for file systems without unnamed ones (HFS+ among them).
Descriptor createTemporary(int folder, const std::string& name, std::string* tempName)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        *tempName = temporaryName(name);
        if (tempName->empty())
            break;
        const int fd = ::openat(folder, tempName->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return Descriptor(fd);
    }
    return Descriptor(-1);
}

// Links a whole unnamed file into folder under a temporary name, so that it can be renamed over
// the final name (linkat never replaces a name). Until then a kill leaves nothing behind.
bool linkTemporary(int file, int folder, const std::string& name, std::string* tempName)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        *tempName = temporaryName(name);
        if (tempName->empty())
            return false;
        int linked = ::linkat(file, "", folder, tempName->c_str(), AT_EMPTY_PATH);
        if (linked != 0 && (errno == ENOENT || errno == EPERM)) {
            // AT_EMPTY_PATH needs a capability that a launcher without root lacks.
            const std::string self = "/proc/self/fd/" + std::to_string(file);
            linked = ::linkat(AT_FDCWD, self.c_str(), folder, tempName->c_str(), AT_SYMLINK_FOLLOW);
        }
        if (linked == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    tempName->clear();
    return false;
}

} // namespace

FileReplace::FileReplace(LauncherRequest request, Caller caller)
    : m_request(std::move(request))
    , m_caller(std::move(caller))
    , m_sourceName(nameOf(m_request.source))
{
}

LauncherResult FileReplace::prepare()
{
    if (const LauncherResult volume = openVolumeRoot(m_request.root, m_caller, &m_root); volume.status != kDone)
        return volume;
    beforeResolving(m_request.source);
    if (const LauncherResult result = openDestination(); result.status != kDone)
        return result;
    return openSource();
}

LauncherResult FileReplace::openDestination()
{
    const ArtworkTarget& target = m_request.target;
    const std::string shown = "/" + target.folder;
    // A folder destination must be a real folder; in the file form the folder is only on the
    // way, and links on the way are followed inside the volume, as the Mac itself follows them.
    const int flags = O_RDONLY | O_DIRECTORY | (target.intoFolder ? O_NOFOLLOW : 0);
    // The walk never leaves the volume's mount: a bind mount inside it (of a host folder, say)
    // is refused, not crossed. Only a file in a folder that already exists is written.
    m_folder = Descriptor(openInRoot(m_root.get(), target.folder.c_str(), flags, RESOLVE_NO_XDEV));
    if (!m_folder.valid()) {
        if (target.intoFolder && (errno == ELOOP || errno == ENOTDIR))
            return refused("the destination '" + shown + "' is not a real folder");
        if (errno == EXDEV)
            return refused("the way to '" + shown + "' crosses a mount inside the volume");
        if (errno == ENOENT || errno == ENOTDIR)
            return refused("the volume has no folder '" + shown + "'");
        return failed("cannot open the folder", shown, errno);
    }
    struct stat replaced {};
    if (::fstatat(m_folder.get(), target.name.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(replaced.st_mode))
            return refused("'" + shown + "/" + target.name + "' is a folder");
        // The replacement keeps the owner and the permission bits of the file it replaces, never
        // its set-id bits; a link or special file gives nothing to keep, so the new file is a
        // plain system file.
        if (S_ISREG(replaced.st_mode)) {
            m_owner = replaced.st_uid;
            m_group = replaced.st_gid;
            m_mode = replaced.st_mode & 0777;
        }
    } else if (errno != ENOENT) {
        return failed("cannot look at", shown + "/" + target.name, errno);
    }
    return done();
}

LauncherResult FileReplace::openSource()
{
    const std::string& source = m_request.source;
    {
        const CallerRights rights(m_caller);
        if (!rights.valid())
            return {kFailed, "cannot take the caller's rights"};
        m_sourceFolder = Descriptor(::open(folderOf(source).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!m_sourceFolder.valid())
            return failed("cannot open the folder of", source, errno);
        // O_NONBLOCK only matters for opening a FIFO, which is refused right after.
        m_source = Descriptor(
            ::openat(m_sourceFolder.get(), m_sourceName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    }
    if (!m_source.valid()) {
        if (errno == ELOOP)
            return refused("the source '" + source + "' is a link");
        return failed("cannot open", source, errno);
    }
    struct stat info {};
    if (::fstat(m_source.get(), &info) != 0)
        return failed("cannot look at", source, errno);
    if (!S_ISREG(info.st_mode))
        return refused("the source '" + source + "' is not a regular file");
    if (info.st_uid != m_caller.uid)
        return refused("the source '" + source + "' does not belong to the user who asked");
    struct stat replaced {};
    if (::fstatat(m_folder.get(), m_request.target.name.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0
        && replaced.st_dev == info.st_dev && replaced.st_ino == info.st_ino)
        return refused("the source and the destination are the same file");
    ::fcntl(m_source.get(), F_SETFL, ::fcntl(m_source.get(), F_GETFL) & ~O_NONBLOCK);
    return done();
}

LauncherResult FileReplace::replace()
{
    const int folder = m_folder.get();
    const std::string& name = m_request.target.name;
    const std::string shown = "/" + m_request.target.folder;
    removeLeftovers(folder, name);
    std::string tempName;
    // An unnamed file where the file system has them: a kill before it is whole leaves nothing.
    Descriptor out(unnamedTemporaries() ? ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1);
    const bool unnamed = out.valid();
    if (!unnamed)
        out = createTemporary(folder, name, &tempName);
    if (!out.valid())
        return failed("cannot create a temporary file in", shown, errno);
    stepDone();
    auto abandon = [&](const std::string& what) {
        const int saved = errno;
        out.reset();
        if (!tempName.empty())
            ::unlinkat(folder, tempName.c_str(), 0);
        return failed(what, shown + "/" + (tempName.empty() ? name : tempName), saved);
    };

    if (!copyData(m_source.get(), out.get()))
        return abandon("cannot write");
    stepDone();
    // Without root the file cannot be given away; it then stays the caller's, which is who owns
    // the volume in that case.
    if (::fchown(out.get(), m_owner, m_group) != 0 && ::geteuid() == 0)
        return abandon("cannot set the owner of");
    stepDone();
    if (::fchmod(out.get(), m_mode) != 0)
        return abandon("cannot set the mode of");
    stepDone();
    if (::fsync(out.get()) != 0)
        return abandon("cannot sync");
    stepDone();
    if (unnamed) {
        if (!linkTemporary(out.get(), folder, name, &tempName))
            return abandon("cannot link the new file into");
        stepDone();
    }
    if (out.reset() != 0)
        return abandon("cannot close");
    if (::renameat(folder, tempName.c_str(), folder, name.c_str()) != 0)
        return abandon("cannot rename into place");
    stepDone();
    // From here on the new file is in place: what follows can no longer undo that, so it is not
    // reported as a failure of the command.
    if (::fsync(folder) != 0)
        return {kDone, "cannot sync the folder '" + shown + "': " + std::strerror(errno)};
    stepDone();

    if (m_request.command == FileCommand::Move) {
        m_source.reset();
        const CallerRights rights(m_caller);
        if (!rights.valid() || ::unlinkat(m_sourceFolder.get(), m_sourceName.c_str(), 0) != 0)
            return {kDone, "cannot remove '" + m_request.source + "': " + std::strerror(errno)};
        stepDone();
        ::fsync(m_sourceFolder.get());
        stepDone();
    }
    return done();
}
