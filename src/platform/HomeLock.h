#pragma once

#include <filesystem>

// Claims a home folder for one running program: an exclusive lock on a file in its Library
// folder, next to the working folder. The kernel drops the lock when the holder ends, however it
// ends, so a crashed program never leaves a home locked.
class HomeLock {
public:
    enum class Result { Claimed, HeldElsewhere, Unavailable };

    HomeLock() = default;
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    // Unavailable when the folder cannot hold a lock file (missing, read-only): there is then no
    // working folder to protect either.
    Result claim(const std::filesystem::path& libraryFolder);
    bool isClaimed() const { return m_file >= 0; }

    static constexpr const char* FileName = ".sceneva.lock";

private:
    int m_folder = -1;
    int m_file = -1;
};
