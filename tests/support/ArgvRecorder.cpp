// A stand-in for a tool: appends what it was started with to the file named by SCENEVA_ARGV_LOG,
// then, when a file named like itself plus ".real" exists, becomes that program with the same
// arguments. One record: the executable of its parent process, the argument count, then every
// argument; each field ends in a NUL byte, so any argument is recorded exactly.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

std::string linkTarget(const std::string& link)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

bool writeAll(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string record = linkTarget("/proc/" + std::to_string(::getppid()) + "/exe");
    record += '\0';
    record += std::to_string(argc);
    record += '\0';
    for (int i = 0; i < argc; ++i) {
        record += argv[i];
        record += '\0';
    }
    const char* log = std::getenv("SCENEVA_ARGV_LOG");
    if (!log)
        return 3;
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || !writeAll(fd, record) || ::close(fd) != 0)
        return 3;
    const std::string real = linkTarget("/proc/self/exe") + ".real";
    if (::access(real.c_str(), X_OK) == 0) {
        ::execv(real.c_str(), argv);
        return 127;
    }
    return 0;
}
