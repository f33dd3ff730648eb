#pragma once

#include <optional>
#include <string>
#include <string_view>

// The one place in a volume a command may write: a login artwork file, named exactly as the
// shared table names it (no "." or "..", no doubled or trailing slash).
struct ArtworkTarget {
    std::string folder; // relative to the volume's root, e.g. "System/Library/CoreServices"
    std::string name;   // the file in it, e.g. "DefaultDesktop.jpg"
    bool intoFolder;    // the command named the folder; the file keeps the source's name
};

// destination is the command's, from the volume's "/"; sourceName the last name of its source.
// Empty for anything that is not a login artwork location.
std::optional<ArtworkTarget> artworkTarget(std::string_view destination, std::string_view sourceName);
