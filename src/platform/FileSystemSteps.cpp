/*
 * Keeps one process-wide hook, created on first use, and calls it when set.
 */
#include "FileSystemSteps.h"

namespace FileSystemSteps {

namespace {
Hook& installed()
{
    static Hook hook;
    return hook;
}
} // namespace

void setHook(Hook hook)
{
    installed() = std::move(hook);
}

void announce(const char* step, const std::filesystem::path& path)
{
    // An empty hook is skipped, so steps cost nothing untested.
    if (const Hook& hook = installed())
        hook(step, path);
}

} // namespace FileSystemSteps
