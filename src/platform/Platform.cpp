/*
 * Holds the one installed Platform; asking for it before any is installed aborts the program.
 */
#include "Platform.h"

#include <cstdlib>
#include <cstdio>

namespace {
Platform* installed = nullptr;
}

void installPlatform(Platform* platform)
{
    installed = platform;
}

Platform& platform()
{
    if (!installed) {
        std::fputs("Sceneva: no platform installed\n", stderr);
        std::abort();
    }
    return *installed;
}
