#include "CallerRights.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {

std::optional<uid_t> parseUid(const char* text)
{
    if (*text < '0' || *text > '9')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > UINT_MAX - 1)
        return std::nullopt;
    return uid_t(value);
}

} // namespace

std::optional<Caller> findCaller()
{
    const char* pkexecUid = std::getenv("PKEXEC_UID");
    if (!pkexecUid) {
        // Not elevated: the caller is this process's own user, as it runs.
        Caller caller{::getuid(), ::getgid(), {}};
        const int count = ::getgroups(0, nullptr);
        caller.groups.resize(size_t(count > 0 ? count : 0));
        if (count < 0 || ::getgroups(count, caller.groups.data()) != count)
            return std::nullopt;
        return caller;
    }
    const auto uid = parseUid(pkexecUid);
    if (!uid)
        return std::nullopt;
    const passwd* entry = ::getpwuid(*uid);
    if (!entry)
        return std::nullopt;
    Caller caller{*uid, entry->pw_gid, {}};
    int count = 64;
    for (int attempt = 0; attempt < 4; ++attempt) {
        caller.groups.resize(size_t(count));
        const int wanted = count;
        if (::getgrouplist(entry->pw_name, entry->pw_gid, caller.groups.data(), &count) >= 0) {
            caller.groups.resize(size_t(count));
            return caller;
        }
        if (count <= wanted)
            count = wanted * 2;
    }
    return std::nullopt;
}

CallerRights::CallerRights(const Caller& caller)
{
    if (::geteuid() != 0) {
        // Without root the launcher already has only its user's rights, and that user is the
        // caller.
        m_valid = ::getuid() == caller.uid;
        return;
    }
    const int count = ::getgroups(0, nullptr);
    m_groups.resize(size_t(count > 0 ? count : 0));
    if (count < 0 || ::getgroups(count, m_groups.data()) != count)
        return;
    if (::setgroups(caller.groups.size(), caller.groups.data()) != 0)
        return;
    m_switched = true;
    ::setfsgid(caller.gid);
    ::setfsuid(caller.uid);
    // setfsuid reports no failure itself; asking again with an invalid id tells the current one.
    m_valid = ::setfsuid(uid_t(-1)) == int(caller.uid) && ::setfsgid(gid_t(-1)) == int(caller.gid);
}

CallerRights::~CallerRights()
{
    if (!m_switched)
        return;
    ::setfsuid(::geteuid());
    ::setfsgid(::getegid());
    if (::setgroups(m_groups.size(), m_groups.data()) != 0 || ::setfsuid(uid_t(-1)) != int(::geteuid()))
        std::abort(); // never go on as a mixture of the two users
}
