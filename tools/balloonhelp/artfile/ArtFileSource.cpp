/*
 * Opens an art file on disk and serves positioned reads from it. open accepts only regular files
 * and records the size once, at open time. readAt loops over pread until every requested byte has
 * arrived, so callers get either all the bytes or a failure.
 */
#include "ArtFileSource.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ArtStatus ArtFileSource::open(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return ArtStatus::systemFailure("cannot open", errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return ArtStatus::systemFailure("cannot inspect", errno);
    // FIFOs, devices and directories are rejected here, so st_size is a real byte count.
    if (!S_ISREG(info.st_mode))
        return ArtStatus::failure("not a regular file");
    const int flags = ::fcntl(fd.get(), F_GETFL);
    // Once the file is known to be regular, non-blocking mode is switched off so reads behave
    // normally.
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return ArtStatus::systemFailure("cannot open", errno);
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = std::move(fd);
    // The size is fixed at open; if the file shrinks later, readAt sees it as pread returning 0.
    m_size = static_cast<std::uint64_t>(info.st_size);
    return ArtStatus::success();
}

ArtStatus ArtFileSource::readAt(std::uint64_t offset, unsigned char* out, std::size_t count) const
{
    while (count > 0) {
        // pread leaves the descriptor's file offset alone, so reads do not depend on one another's
        // order.
        const ssize_t got = ::pread(m_fd.get(), out, count, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return ArtStatus::systemFailure("cannot read", errno);
        }
        // The file shrank after it was validated: treat it like any other truncation.
        if (got == 0)
            return ArtStatus::failure("file ended early (changed while being read?)");
        out += got;
        count -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return ArtStatus::success();
}
