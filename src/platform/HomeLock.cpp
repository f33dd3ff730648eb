#include "HomeLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

HomeLock::~HomeLock()
{
    if (m_file < 0)
        return;
    // Removed while still locked: whoever opened this file meanwhile finds, once it holds the
    // lock, that the name no longer leads to it, and starts over on a fresh file.
    ::unlinkat(m_folder, FileName, 0);
    ::close(m_file);
    ::close(m_folder);
}

HomeLock::Result HomeLock::claim(const std::filesystem::path& libraryFolder)
{
    if (m_file >= 0)
        return Result::Claimed;
    const int folder = ::open(libraryFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Result::Unavailable;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int file = ::openat(folder, FileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file < 0)
            break;
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(file);
            ::close(folder);
            return held ? Result::HeldElsewhere : Result::Unavailable;
        }
        struct stat locked {};
        struct stat named {};
        if (::fstat(file, &locked) == 0 && ::fstatat(folder, FileName, &named, AT_SYMLINK_NOFOLLOW) == 0
            && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            m_folder = folder;
            m_file = file;
            return Result::Claimed;
        }
        // The holder that just ended removed the file under us; lock the new one.
        ::close(file);
    }
    ::close(folder);
    return Result::Unavailable;
}
