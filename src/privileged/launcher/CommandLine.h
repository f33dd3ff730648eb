#pragma once

#include "LauncherRequest.h"

#include <optional>
#include <string>

// Accepts exactly "--root ROOT", then "/bin/mv" or "/bin/cp", then "-f", then an absolute source
// without a ".." component and a destination that is a login artwork location of the volume.
// Anything else is refused before a file is touched; reason says why.
std::optional<LauncherRequest> parseCommandLine(int argc, const char* const* argv, std::string* reason);
