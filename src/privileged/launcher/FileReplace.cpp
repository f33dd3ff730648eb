#include "FileReplace.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

#ifdef SCENEVA_LAUNCHER_STEP_HOOK
// Test builds only: SCENEVA_LAUNCHER_KILL_AFTER=n kills the process right after its n-th step
// that changes the file system, as a power loss there would.
void stepDone()
{
    static int done = 0;
    static const char* limit = std::getenv("SCENEVA_LAUNCHER_KILL_AFTER");
    if (limit && ++done == std::atoi(limit))
        std::raise(SIGKILL);
}
#else
void stepDone() {}
#endif

std::string failure(const std::string& what, const std::string& path, int error)
{
    return what + " '" + path + "': " + std::strerror(error);
}

// An open descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int reset()
    {
        const int result = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

std::string baseName(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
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
    return "." + name.substr(0, 200) + ".sceneva-";
}

// Temporary files that a killed earlier run left for this name; only regular files are removed.
void removeLeftovers(int folder, const std::string& name)
{
    const int fd = ::dup(folder);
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

Descriptor createTemporary(int folder, const std::string& name, std::string* tempName)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != sizeof random)
            break;
        static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::string suffix;
        for (unsigned char byte : random)
            suffix += digits[byte % 62];
        *tempName = temporaryPrefix(name) + suffix;
        const int fd = ::openat(folder, tempName->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return Descriptor(fd);
    }
    return Descriptor(-1);
}

struct Ownership {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0644;
};

} // namespace

ReplaceError replaceFile(FileCommand command, const std::string& source, const std::string& destination)
{
    // Only regular files are carried: a FIFO would block a root process, a device would be read
    // without end. O_NONBLOCK only affects the open of such a file; it is refused right after.
    Descriptor in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid())
        return {failure("cannot open", source, errno)};
    struct stat sourceInfo {};
    if (::fstat(in.get(), &sourceInfo) != 0)
        return {failure("cannot stat", source, errno)};
    if (!S_ISREG(sourceInfo.st_mode))
        return {"'" + source + "' is not a regular file"};
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

    // A folder destination receives the source under its own name, as with the tools.
    std::string folder = folderOf(destination);
    std::string name = baseName(destination);
    struct stat destinationInfo {};
    if (::stat(destination.c_str(), &destinationInfo) == 0 && S_ISDIR(destinationInfo.st_mode)) {
        folder = destination;
        name = baseName(source);
    }
    if (name.empty() || name == "/" || name == "." || name == "..")
        return {"cannot name the destination '" + destination + "'"};

    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return {failure("cannot open folder", folder, errno)};

    Ownership ownership;
    struct stat replaced {};
    if (::fstatat(dir.get(), name.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(replaced.st_mode))
            return {"cannot overwrite folder '" + folder + "/" + name + "'"};
        if (replaced.st_dev == sourceInfo.st_dev && replaced.st_ino == sourceInfo.st_ino)
            return {"'" + source + "' and '" + destination + "' are the same file"};
        // The replacement keeps the owner and mode of the file it replaces; a link or special
        // file gives nothing to keep, so the new file is a plain system file.
        if (S_ISREG(replaced.st_mode))
            ownership = {replaced.st_uid, replaced.st_gid, mode_t(replaced.st_mode & 07777)};
    } else if (errno != ENOENT) {
        return {failure("cannot stat", folder + "/" + name, errno)};
    }

    removeLeftovers(dir.get(), name);
    std::string tempName;
    Descriptor out = createTemporary(dir.get(), name, &tempName);
    if (!out.valid())
        return {failure("cannot create a temporary file in", folder, errno)};
    stepDone();
    auto abandon = [&](const std::string& message) {
        const int saved = errno;
        out.reset();
        ::unlinkat(dir.get(), tempName.c_str(), 0);
        return ReplaceError{failure(message, folder + "/" + tempName, saved)};
    };

    if (!copyData(in.get(), out.get()))
        return abandon("cannot write");
    stepDone();
    // Without root the file cannot be given away; it then stays the caller's, which is who owns
    // the volume in that case.
    if (::fchown(out.get(), ownership.owner, ownership.group) != 0 && ::geteuid() == 0)
        return abandon("cannot set the owner of");
    stepDone();
    if (::fchmod(out.get(), ownership.mode) != 0)
        return abandon("cannot set the mode of");
    stepDone();
    if (::fsync(out.get()) != 0)
        return abandon("cannot sync");
    stepDone();
    if (out.reset() != 0)
        return abandon("cannot close");
    if (::renameat(dir.get(), tempName.c_str(), dir.get(), name.c_str()) != 0)
        return abandon("cannot rename into place");
    stepDone();
    if (::fsync(dir.get()) != 0)
        return {failure("cannot sync folder", folder, errno)};
    stepDone();

    if (command == FileCommand::Move) {
        in.reset();
        if (::unlink(source.c_str()) != 0)
            return {failure("cannot remove", source, errno)};
        stepDone();
        Descriptor sourceDir(::open(folderOf(source).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (sourceDir.valid())
            ::fsync(sourceDir.get());
        stepDone();
    }
    return {};
}
