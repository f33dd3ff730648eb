#pragma once

#include <fstream>
#include <string>
#include <sys/types.h>

// Whether a process still runs: one that is gone, or only waits to be reaped, does not.
inline bool isRunning(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}
