#pragma once

#include "FileHandle.h"

// The one test for an item that may be missing: its path resolved, and something is there.
inline bool resolvesAndExists(const FileHandle& item)
{
    return !item.isEmpty() && item.exists();
}
