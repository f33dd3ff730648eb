#pragma once

#include "CallerRights.h"
#include "Descriptor.h"
#include "LauncherResult.h"

#include <string>

// Opens the volume's root folder for the launcher, which then writes below it as root, and
// accepts it only as a real Mac volume of the launcher's own mount tree: reached from "/" with
// the caller's rights and without a /proc link into another process's files, on a mount that
// the launcher's own mount namespace holds, and holding a Mac OS X system
// (System/Library/CoreServices/SystemVersion.plist, a regular file) on the same file system.
// Anything else is kRefused, before a file is touched.
LauncherResult openVolumeRoot(const std::string& path, const Caller& caller, Descriptor* root);
