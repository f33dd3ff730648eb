#pragma once

// Plain C++ and the C library only: the root-side launcher includes this too.

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

// Opens path below the folder root (a descriptor) exactly as the kernel would if root were
// "/": absolute links and ".." stay inside, and a /proc-style magic link is refused. An empty
// path opens root itself. extraResolve adds RESOLVE_ flags, such as RESOLVE_NO_XDEV. -1 with
// errno on failure.
inline int openInRoot(int root, const char* path, int flags, std::uint64_t extraResolve = 0)
{
    open_how how{};
    how.flags = std::uint64_t(flags | O_CLOEXEC);
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS | extraResolve;
    const char* name = *path ? path : ".";
    for (int attempt = 0; attempt < 8; ++attempt) {
        // EAGAIN: a rename elsewhere raced a ".." step; the kernel asks for a retry.
        const long fd = ::syscall(SYS_openat2, root, name, &how, sizeof how);
        if (fd >= 0 || (errno != EAGAIN && errno != EINTR))
            return int(fd);
    }
    return -1;
}
