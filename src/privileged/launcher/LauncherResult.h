#pragma once

#include <string>

// How a step of the launcher ended: a status of LauncherProtocol and, unless done, why.
struct LauncherResult {
    int status;
    std::string message;
};
