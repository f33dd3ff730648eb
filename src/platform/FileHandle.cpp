#include "FileHandle.h"

#include "FileSystemSteps.h"
#include "MissingObject.h"
#include "OpenInRoot.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool lstatOf(const fs::path& path, struct stat* info)
{
    return ::lstat(path.c_str(), info) == 0;
}

// Closes a descriptor when the scope ends.
struct Descriptor {
    int fd;
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int release() { return std::exchange(fd, -1); }
};

// Resolves relative below root exactly as the kernel would if root were "/".
int openInRoot(const fs::path& root, const fs::path& relative, int flags)
{
    const Descriptor rootFolder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (rootFolder.fd < 0)
        return -1;
    return ::openInRoot(rootFolder.fd, relative.c_str(), flags);
}

QByteArray timeOf(const struct timespec& time)
{
    return QByteArray::number(qint64(time.tv_sec)) + '.' + QByteArray::number(qint64(time.tv_nsec));
}

QByteArray stampOf(const struct stat& info)
{
    return QByteArray::number(quint64(info.st_dev)) + ':' + QByteArray::number(quint64(info.st_ino)) + ':'
           + QByteArray::number(qint64(info.st_size)) + ':' + timeOf(info.st_mtim) + ':' + timeOf(info.st_ctim);
}

qint64 millisecondsOf(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// File systems whose files' times come from a server, or from a program of the user's.
bool isNetworkFileSystem(__fsword_t type)
{
    constexpr std::array<__fsword_t, 12> kinds{
        0x6969,                 // NFS
        0x517B,                 // SMB
        __fsword_t(0xFF534D42), // CIFS
        __fsword_t(0xFE534D42), // SMB2
        0x65735546,             // FUSE (sshfs, gvfs and the like)
        0x01021997,             // 9P
        0x00C36400,             // Ceph
        0x5346414F,             // AFS
        0x6B414653,             // kAFS
        0x73757245,             // Coda
        0x564C,                 // NCP
        0x47504653,             // GPFS
    };
    return std::find(kinds.begin(), kinds.end(), type) != kinds.end();
}

// The path the kernel has for an open descriptor; empty when it cannot tell.
fs::path pathOf(int descriptor)
{
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0 || size_t(length) >= target.size())
        return {};
    target.resize(size_t(length));
    return target;
}

std::vector<fs::path> sortedEntries(int folder)
{
    std::vector<fs::path> names;
    DIR* stream = ::fdopendir(folder);
    if (!stream) {
        ::close(folder);
        return names;
    }
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(std::string(name));
    }
    ::closedir(stream);
    std::sort(names.begin(), names.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return names;
}

// Makes a rename inside the folder survive a crash, as the renamed file's data already does.
void syncFolder(const fs::path& folder)
{
    const Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.fd >= 0)
        ::fsync(descriptor.fd);
}

// Copies at most limit bytes of input into target and flushes them to disk, so that a rename
// afterwards never exposes a partly written file. More than limit bytes is a failure: a file
// that grows while it is copied must not fill the disk.
bool copyBytes(int input, int target, qint64 limit)
{
    std::vector<char> buffer(1 << 20);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(input, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0 && ::fsync(target) == 0;
        total += got;
        if (total > limit) {
            errno = EFBIG;
            return false;
        }
        if (!writeAll(target, buffer.data(), size_t(got)))
            return false;
    }
}

} // namespace

FileHandle::FileHandle(fs::path nativePath)
    : m_path(std::move(nativePath))
{
}

FileHandle::FileHandle(fs::path nativePath, fs::path volume)
    : m_path(std::move(nativePath))
    , m_volume(std::move(volume))
{
}

FileHandle FileHandle::volumeRoot(fs::path nativePath)
{
    if (nativePath.empty())
        return {};
    fs::path volume = nativePath;
    return FileHandle(std::move(nativePath), std::move(volume));
}

const fs::path& FileHandle::require() const
{
    if (m_path.empty())
        throw MissingObject("a file handle that could not be obtained was used");
    return m_path;
}

int FileHandle::resolve(int flags) const
{
    const auto& path = require();
    if (confined())
        return openInRoot(m_volume, path.lexically_relative(m_volume), flags);
    return ::open(path.c_str(), flags | O_CLOEXEC);
}

int FileHandle::openParent() const
{
    const FileHandle folder = parent();
    return folder.isEmpty() ? -1 : folder.resolve(O_PATH | O_DIRECTORY);
}

FileHandle FileHandle::child(const QString& name) const
{
    return child(fs::path(name.toStdString()));
}

FileHandle FileHandle::child(const fs::path& name) const
{
    // Resolving a path looks through a linked folder, as the operating system does.
    const Descriptor folder(resolve(O_PATH | O_DIRECTORY));
    if (folder.fd < 0)
        return {};
    return FileHandle(m_path / name, m_volume);
}

FileHandle FileHandle::parent() const
{
    const auto& path = require();
    if (!path.has_relative_path() || (confined() && path == m_volume))
        return {};
    return FileHandle(path.parent_path(), m_volume);
}

QString FileHandle::name() const
{
    return QString::fromStdString(require().filename().native());
}

bool FileHandle::exists() const
{
    if (confined()) {
        const Descriptor item(resolve(O_PATH));
        return item.fd >= 0;
    }
    struct stat info {};
    return lstatOf(require(), &info);
}

bool FileHandle::isFolder() const
{
    struct stat info {};
    if (confined()) {
        const Descriptor item(resolve(O_PATH));
        return item.fd >= 0 && ::fstat(item.fd, &info) == 0 && S_ISDIR(info.st_mode);
    }
    return lstatOf(require(), &info) && S_ISDIR(info.st_mode);
}

qint64 FileHandle::fileSize() const
{
    struct stat info {};
    return lstatOf(require(), &info) && S_ISREG(info.st_mode) ? qint64(info.st_size) : -1;
}

bool FileHandle::isLink() const
{
    struct stat info {};
    if (!confined())
        return lstatOf(require(), &info) && S_ISLNK(info.st_mode);
    const Descriptor item(resolve(O_PATH | O_NOFOLLOW));
    return item.fd >= 0 && ::fstat(item.fd, &info) == 0 && S_ISLNK(info.st_mode);
}

int FileHandle::count() const
{
    return int(entries().size());
}

FileHandle FileHandle::entry(int index) const
{
    const auto all = entries();
    if (index < 1 || index > int(all.size()))
        return {};
    return all[size_t(index - 1)];
}

std::vector<FileHandle> FileHandle::entries() const
{
    const auto& path = require();
    std::vector<FileHandle> handles;
    if (!isFolder())
        return handles;
    const int folder = resolve(O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return handles;
    for (const auto& name : sortedEntries(folder))
        handles.push_back(FileHandle(path / name, m_volume));
    return handles;
}

bool FileHandle::createFolder() const
{
    const auto& path = require();
    FileSystemSteps::announce("create folder", path);
    const Descriptor folder(openParent());
    if (folder.fd < 0 || ::mkdirat(folder.fd, path.filename().c_str(), 0755) != 0)
        return false;
    // A folder that is filled and then renamed into place must itself survive a crash, or the
    // renamed folder could come back without it.
    ::fsync(folder.fd);
    return true;
}

bool FileHandle::isRegularFile(qint64 maxBytes) const
{
    const Descriptor item(resolve(O_PATH));
    struct stat info {};
    return item.fd >= 0 && ::fstat(item.fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes;
}

QByteArray FileHandle::stamp() const
{
    const Descriptor item(resolve(O_PATH));
    struct stat info {};
    if (item.fd < 0 || ::fstat(item.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return stampOf(info);
}

QByteArray FileHandle::settledStamp(const QDateTime& changedBefore) const
{
    const Descriptor item(resolve(O_PATH));
    struct stat info {};
    struct statfs system {};
    if (item.fd < 0 || ::fstat(item.fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fstatfs(item.fd, &system) != 0)
        return {};
    if (isNetworkFileSystem(system.f_type))
        return {};
    const qint64 limit = changedBefore.toMSecsSinceEpoch();
    if (millisecondsOf(info.st_mtim) >= limit || millisecondsOf(info.st_ctim) >= limit)
        return {};
    return stampOf(info);
}

fs::path FileHandle::resolvedPath() const
{
    require();
    if (const Descriptor item(resolve(O_PATH)); item.fd >= 0)
        return pathOf(item.fd);
    // An item still to be made: its folder resolved, and its own name.
    const Descriptor folder(openParent());
    const fs::path folderPath = folder.fd >= 0 ? pathOf(folder.fd) : fs::path();
    return folderPath.empty() ? fs::path() : folderPath / m_path.filename();
}

fs::path FileHandle::replacementPath() const
{
    const auto& path = require();
    if (!confined())
        return path;
    struct stat info {};
    const Descriptor item(resolve(O_PATH));
    const bool folder = item.fd >= 0 && ::fstat(item.fd, &info) == 0 && S_ISDIR(info.st_mode);
    const fs::path resolved = folder ? pathOf(item.fd) : parent().resolvedPath();
    if (resolved.empty())
        throw MissingObject("a path on the volume that does not resolve inside it was used");
    return folder ? resolved : resolved / path.filename();
}

fs::path FileHandle::volumePath() const
{
    const auto& path = require();
    return confined() ? fs::path("/") / path.lexically_relative(m_volume) : path;
}

namespace {

// Writes a new file under name in folder through a temporary file of the user running the
// program, renamed into place only once write has filled and flushed it whole, so the name only
// ever holds a whole file.
bool writeThroughTemporary(const fs::path& folder, const fs::path& name, const std::function<bool(int)>& write)
{
    std::string pattern = kUnfinishedCopyPrefix;
    pattern += "XXXXXX";
    std::string temporary = (folder / pattern).native();
    FileSystemSteps::announce("create copy", folder);
    const int target = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (target < 0)
        return false;
    FileSystemSteps::announce("write copy", temporary);
    // The first step that failed is the cause the caller reads from errno.
    int error = 0;
    const auto noted = [&error](bool done) {
        if (!done && error == 0)
            error = errno != 0 ? errno : EIO;
        return done;
    };
    errno = 0;
    // A copy is a plain file of the user running the program, whatever the source's bits: a
    // backup with the system file's set-id or world-write bits would be a hole.
    const bool plain = noted(::fchmod(target, 0644) == 0);
    const bool written = noted(write(target));
    const bool closed = noted(::close(target) == 0);
    const fs::path destination = folder / name;
    if (plain && written && closed) {
        FileSystemSteps::announce("rename copy", destination);
        if (noted(::rename(temporary.c_str(), destination.c_str()) == 0)) {
            syncFolder(folder);
            return true;
        }
    }
    FileSystemSteps::announce("remove copy", temporary);
    ::unlink(temporary.c_str());
    errno = error;
    return false;
}

} // namespace

bool FileHandle::copyInto(const FileHandle& folder) const
{
    const auto& source = require();
    const auto& targetFolder = folder.require();
    if (!folder.isFolder()) {
        errno = ENOTDIR;
        return false;
    }
    errno = 0;
    const Descriptor input(openForReading());
    if (input.fd < 0) {
        // A refused device or FIFO leaves no errno of its own.
        if (errno == 0)
            errno = EINVAL;
        return false;
    }
    const qint64 limit = confined() ? kMaxVolumeFileBytes : INT64_MAX;
    return writeThroughTemporary(targetFolder, source.filename(),
                                 [&input, limit](int target) { return copyBytes(input.fd, target, limit); });
}

bool FileHandle::writeWhole(const QByteArray& content) const
{
    const auto& path = require();
    if (!parent().isFolder()) {
        errno = ENOTDIR;
        return false;
    }
    return writeThroughTemporary(path.parent_path(), path.filename(), [&content](int target) {
        return writeAll(target, content.constData(), size_t(content.size())) && ::fsync(target) == 0;
    });
}

bool FileHandle::rename(const QString& newName)
{
    const auto& path = require();
    const fs::path renamed = path.parent_path() / newName.toStdString();
    FileSystemSteps::announce("rename", path);
    const Descriptor folder(openParent());
    if (folder.fd < 0
        || ::renameat(folder.fd, path.filename().c_str(), folder.fd, renamed.filename().c_str()) != 0)
        return false;
    // The folder as opened, not its path again: on the volume the path may not lead there.
    ::fsync(folder.fd);
    m_path = renamed;
    return true;
}

bool FileHandle::remove() const
{
    const auto& path = require();
    FileSystemSteps::announce("remove", path);
    const Descriptor folder(openParent());
    struct stat info {};
    if (folder.fd < 0 || ::fstatat(folder.fd, path.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return ::unlinkat(folder.fd, path.filename().c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) == 0;
}

int FileHandle::openForReading() const
{
    struct stat info {};
    if (confined()) {
        // Look before opening: opening a device node can itself act on the device.
        if (!isRegularFile(kMaxVolumeFileBytes))
            return -1;
    }
    Descriptor input(resolve(O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (input.fd < 0 || ::fstat(input.fd, &info) != 0 || !S_ISREG(info.st_mode)
        || (confined() && info.st_size > kMaxVolumeFileBytes)
        || ::fcntl(input.fd, F_SETFL, ::fcntl(input.fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return -1;
    return input.release();
}

std::optional<QByteArray> FileHandle::readAll(qint64 maxBytes) const
{
    const Descriptor input(openForReading());
    struct stat info {};
    if (input.fd < 0 || ::fstat(input.fd, &info) != 0 || info.st_size > maxBytes)
        return std::nullopt;
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(input.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        // The file may grow while it is read.
        if (content.size() + got > maxBytes)
            return std::nullopt;
        content.append(buffer, got);
    }
    return content;
}

std::optional<QByteArray> FileHandle::readHead(qint64 bytes) const
{
    const Descriptor input(openForReading());
    if (input.fd < 0)
        return std::nullopt;
    QByteArray head(bytes, Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes) {
        const ssize_t got = ::read(input.fd, head.data() + done, size_t(bytes - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        done += got;
    }
    head.truncate(done);
    return head;
}

const fs::path& FileHandle::nativePath() const
{
    return require();
}

QString FileHandle::displayPath() const
{
    return QString::fromStdString(require().native());
}

QByteArray FileHandle::commandPath() const
{
    if (!confined())
        return QByteArray::fromStdString(fs::absolute(require()).native());
    // A program resolves the path on its own and would follow an absolute link on the volume out
    // to the host, so it is given the path the volume's own resolution arrives at.
    const fs::path resolved = resolvedPath();
    if (resolved.empty())
        throw MissingObject("a path on the volume that does not resolve inside it was used");
    return QByteArray::fromStdString(resolved.native());
}

QByteArray FileHandle::shellPath() const
{
    return shellQuoted(commandPath());
}

bool writeAll(int fd, const char* data, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}

QByteArray shellQuoted(const QByteArray& bytes)
{
    QByteArray quoted;
    quoted.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
                           || (byte >= '0' && byte <= '9') || byte >= 0x80
                           || QByteArrayView("/._-+,:@%").contains(c);
        if (plain) {
            quoted += c;
        } else if (c == '\n') {
            // A backslash before a newline continues the line instead of quoting it.
            quoted += "'\n'";
        } else {
            quoted += '\\';
            quoted += c;
        }
    }
    return quoted;
}
