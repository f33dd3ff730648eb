#pragma once

#include "FileReplace.h"

#include <optional>
#include <string>

struct LauncherRequest {
    FileCommand command;
    std::string source;
    std::string destination;
};

// Accepts exactly "/bin/mv" or "/bin/cp", then "-f", then two absolute paths without a ".."
// component; anything else is refused before a file is touched. reason says why.
std::optional<LauncherRequest> parseCommandLine(int argc, const char* const* argv, std::string* reason);
