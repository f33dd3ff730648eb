#include "UniqueFd.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    close();
}

int UniqueFd::close()
{
    if (m_fd < 0)
        return 0;
    // Retrying close() after EINTR on Linux could close a descriptor another thread just got.
    const int result = ::close(std::exchange(m_fd, -1));
    return result == 0 ? 0 : errno;
}
