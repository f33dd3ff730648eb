#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>

// The clock a benchmark and the children it spawns share: the parent passes its monotonic time
// at the spawn in SCENEVA_BENCH_SPAWNED, so a child can say how long after its spawn something
// happened without counting the parent's own work. Libc only, so the bare anchor program can use
// it without linking anything more than Qt Widgets.

// Nanoseconds on the monotonic clock, which every process on the machine reads alike.
inline std::int64_t monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Milliseconds since the benchmark spawned this process.
inline double sinceSpawn()
{
    static const std::int64_t spawned = [] {
        const char* value = std::getenv("SCENEVA_BENCH_SPAWNED");
        return value ? std::int64_t(std::strtoll(value, nullptr, 10)) : std::int64_t(0);
    }();
    return double(monotonicNs() - spawned) / 1e6;
}

// This process's peak resident size so far, in KiB.
inline long ownPeakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
