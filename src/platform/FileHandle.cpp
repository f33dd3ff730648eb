#include "FileHandle.h"

#include "FileSystemSteps.h"
#include "MissingObject.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool lstatOf(const fs::path& path, struct stat* info)
{
    return ::lstat(path.c_str(), info) == 0;
}

std::vector<fs::path> sortedEntries(const fs::path& folder)
{
    std::vector<fs::path> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename());
    std::sort(names.begin(), names.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return names;
}

int openRegular(const fs::path& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return -1;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)
        || ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Makes a rename inside the folder survive a crash, as the renamed file's data already does.
void syncFolder(const fs::path& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

// Copies the bytes of source into an open descriptor and flushes them to disk, so that a
// rename afterwards never exposes a partly written file.
bool copyBytes(const fs::path& source, int target)
{
    const int input = openRegular(source);
    if (input < 0)
        return false;
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(input, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(target, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok)
            break;
    }
    ::close(input);
    return ok && ::fsync(target) == 0;
}

} // namespace

FileHandle::FileHandle(fs::path nativePath)
    : m_path(std::move(nativePath))
{
}

const fs::path& FileHandle::require() const
{
    if (m_path.empty())
        throw MissingObject("a file handle that could not be obtained was used");
    return m_path;
}

FileHandle FileHandle::child(const QString& name) const
{
    return child(fs::path(name.toStdString()));
}

FileHandle FileHandle::child(const fs::path& name) const
{
    const auto& path = require();
    struct stat info {};
    // Resolving a path looks through a linked folder, as the operating system does.
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    return FileHandle(path / name);
}

FileHandle FileHandle::parent() const
{
    const auto& path = require();
    if (!path.has_relative_path())
        return {};
    return FileHandle(path.parent_path());
}

QString FileHandle::name() const
{
    return QString::fromStdString(require().filename().native());
}

bool FileHandle::exists() const
{
    struct stat info {};
    return lstatOf(require(), &info);
}

bool FileHandle::isFolder() const
{
    struct stat info {};
    return lstatOf(require(), &info) && S_ISDIR(info.st_mode);
}

int FileHandle::count() const
{
    const auto& path = require();
    if (!isFolder())
        return 0;
    return int(sortedEntries(path).size());
}

FileHandle FileHandle::entry(int index) const
{
    const auto& path = require();
    if (!isFolder())
        return {};
    const auto names = sortedEntries(path);
    if (index < 1 || index > int(names.size()))
        return {};
    return FileHandle(path / names[size_t(index - 1)]);
}

std::vector<FileHandle> FileHandle::entries() const
{
    const auto& path = require();
    std::vector<FileHandle> handles;
    if (!isFolder())
        return handles;
    for (const auto& name : sortedEntries(path))
        handles.emplace_back(path / name);
    return handles;
}

bool FileHandle::createFolder() const
{
    const auto& path = require();
    FileSystemSteps::announce("create folder", path);
    return ::mkdir(path.c_str(), 0755) == 0;
}

bool FileHandle::copyInto(const FileHandle& folder) const
{
    const auto& source = require();
    const auto& targetFolder = folder.require();
    if (!folder.isFolder())
        return false;
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;

    std::string temporary = (targetFolder / (std::string(kUnfinishedCopyPrefix) + "XXXXXX")).native();
    FileSystemSteps::announce("create copy", targetFolder);
    const int target = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (target < 0)
        return false;
    FileSystemSteps::announce("write copy", temporary);
    const bool copied = copyBytes(source, target);
    ::fchmod(target, info.st_mode & 07777);
    const bool closed = ::close(target) == 0;
    const fs::path destination = targetFolder / source.filename();
    if (copied && closed) {
        FileSystemSteps::announce("rename copy", destination);
        if (::rename(temporary.c_str(), destination.c_str()) == 0) {
            syncFolder(targetFolder);
            return true;
        }
    }
    FileSystemSteps::announce("remove copy", temporary);
    ::unlink(temporary.c_str());
    return false;
}

bool FileHandle::rename(const QString& newName)
{
    const auto& path = require();
    const fs::path renamed = path.parent_path() / newName.toStdString();
    FileSystemSteps::announce("rename", path);
    if (::rename(path.c_str(), renamed.c_str()) != 0)
        return false;
    syncFolder(path.parent_path());
    m_path = renamed;
    return true;
}

bool FileHandle::remove() const
{
    const auto& path = require();
    FileSystemSteps::announce("remove", path);
    if (isFolder())
        return ::rmdir(path.c_str()) == 0;
    return ::unlink(path.c_str()) == 0;
}

int FileHandle::openForReading() const
{
    return openRegular(require());
}

std::optional<QByteArray> FileHandle::readAll() const
{
    const int input = openForReading();
    if (input < 0)
        return std::nullopt;
    QByteArray content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(input);
            return std::nullopt;
        }
        if (got == 0)
            break;
        content.append(buffer, got);
    }
    ::close(input);
    return content;
}

const fs::path& FileHandle::nativePath() const
{
    return require();
}

QString FileHandle::displayPath() const
{
    return QString::fromStdString(require().native());
}

QByteArray FileHandle::shellPath() const
{
    return shellQuoted(QByteArray::fromStdString(require().native()));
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
