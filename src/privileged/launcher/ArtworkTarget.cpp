/*
 * Matches a command's destination against the replaceable artwork files under the system folder.
 * It accepts either a file's exact path, or its folder when the source carries that file's name.
 */
#include "ArtworkTarget.h"

#include "app/ArtworkPaths.h"

namespace {

std::string inVolume(std::string_view path)
{
    std::string full(ArtworkPaths::SystemFolder);
    full += '/';
    full += path;
    return full;
}

} // namespace

std::optional<ArtworkTarget> artworkTarget(std::string_view destination, std::string_view sourceName)
{
    // An empty destination, or "/" alone, names no file.
    if (destination.size() < 2 || destination.front() != '/')
        return std::nullopt;
    const std::string_view relative = destination.substr(1);
    for (const std::string_view file : ArtworkPaths::Replaceable) {
        const std::string path = inVolume(file);
        const size_t slash = path.rfind('/');
        const std::string folder = path.substr(0, slash);
        const std::string name = path.substr(slash + 1);
        if (relative == path)
            return ArtworkTarget{folder, name, false};
        // A folder alone matches only when the source's last name equals the table's file name.
        if (relative == folder && sourceName == name)
            return ArtworkTarget{folder, name, true};
    }
    return std::nullopt;
}
