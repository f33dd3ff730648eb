#include "MountAnswer.h"

#include <QCoro/QCoroTimer>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

QCoro::Task<bool> answersInChild(std::filesystem::path folder, std::chrono::steady_clock::time_point deadline)
{
    // Made before the fork: the child of a program with threads may only make async-signal-safe
    // calls, so it allocates nothing.
    const std::string top = folder.native();
    const std::string version = (folder / "System/Library/CoreServices/SystemVersion.plist").native();
    const pid_t child = ::fork();
    if (child < 0)
        co_return false;
    if (child == 0) {
        struct stat info {};
        if (::stat(top.c_str(), &info) == 0) {
            const int fd = ::open(version.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            char byte = 0;
            if (fd >= 0 && ::read(fd, &byte, 1) >= 0)
                ::close(fd);
        }
        ::_exit(0);
    }
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            co_return true;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        co_await QCoro::sleepFor(10ms);
    }
    ::kill(child, SIGKILL);
    // A child stuck on the file system may end only when it answers, or never; it is reaped
    // whenever it ends, without anyone waiting for it.
    std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
    co_return false;
}
