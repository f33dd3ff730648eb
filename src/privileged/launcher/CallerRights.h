#pragma once

#include <optional>
#include <sys/types.h>
#include <vector>

// The user who asked for the command: pkexec's PKEXEC_UID, or, without elevation, the user
// running the launcher. Files of that user are read and removed with that user's rights only.
struct Caller {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// Empty when PKEXEC_UID is set but is not a number, or names no user.
std::optional<Caller> findCaller();

// While it lives, file-system access checks are made as the caller (file-system user and group
// ids and the supplementary groups); the launcher's own rights come back when it ends. Without
// root there is nothing to change. valid() is false when the switch failed, and then nothing was
// changed.
class CallerRights {
public:
    explicit CallerRights(const Caller& caller);
    ~CallerRights();
    CallerRights(const CallerRights&) = delete;
    CallerRights& operator=(const CallerRights&) = delete;
    bool valid() const { return m_valid; }

private:
    bool m_switched = false;
    bool m_valid = false;
    std::vector<gid_t> m_groups;
};
