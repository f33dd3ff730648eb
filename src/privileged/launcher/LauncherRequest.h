#pragma once

#include "ArtworkTarget.h"

#include <string>

enum class FileCommand { Move, Copy };

// A command line the launcher has accepted.
struct LauncherRequest {
    FileCommand command;
    std::string root;   // the volume's root folder, absolute
    std::string source; // absolute, opened with the caller's rights
    ArtworkTarget target;
};
