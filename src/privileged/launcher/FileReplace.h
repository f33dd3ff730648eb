#pragma once

#include <string>

// The two file commands the launcher carries out, with /bin/mv -f and /bin/cp -f's results but
// never a half-written destination: the data goes to a temporary file in the destination's
// folder, is synced, and is renamed over the destination; then the folder is synced. A move
// removes its source only after that.
enum class FileCommand { Move, Copy };

struct ReplaceError {
    std::string message; // empty on success
    explicit operator bool() const { return !message.empty(); }
};

ReplaceError replaceFile(FileCommand command, const std::string& source, const std::string& destination);
