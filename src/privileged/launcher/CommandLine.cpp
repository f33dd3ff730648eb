/*
 * Turns the launcher's arguments into a request by checking each fixed position in turn: the root
 * option, then the root, tool, option, source and destination. Paths are unquoted before anything
 * else. The source must be absolute, with a last name and no ".." component, and the destination
 * must map to an artwork target. Any refusal fills reason and returns empty.
 */
#include "CommandLine.h"

#include "LauncherProtocol.h"
#include "QuotedPath.h"

#include <cstring>
#include <string_view>

namespace {

// Splits at each '/' and tests every component, the empty last one included. For example,
// "/a/../b" returns true, but "/a/..b" returns false.
bool hasParentComponent(std::string_view path)
{
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

bool isAbsolute(std::string_view path, const char* what, std::string* reason)
{
    if (path.empty() || path.front() != '/') {
        *reason = std::string(what) + " is not an absolute path";
        return false;
    }
    return true;
}

// For example, "/tmp/" gives "".
std::string_view lastName(std::string_view path)
{
    return path.substr(path.rfind('/') + 1);
}

} // namespace

std::optional<LauncherRequest> parseCommandLine(int argc, const char* const* argv, std::string* reason)
{
    if (argc != 7 || std::strcmp(argv[1], LauncherProtocol::kRootOption) != 0) {
        *reason = "usage: sceneva-launcher --root \"ROOT\" /bin/mv|/bin/cp -f \"SOURCE\" \"DESTINATION\"";
        return std::nullopt;
    }
    // The password prompt shows this command line as it is, so every path must come in the one
    // quoted form that shows exactly its bytes.
    const auto root = QuotedPath::unquoted(argv[2]);
    const auto source = QuotedPath::unquoted(argv[5]);
    const auto destinationPath = QuotedPath::unquoted(argv[6]);
    if (!root || !source || !destinationPath) {
        *reason = "every path must be given in double quotes, with escapes exactly where they are needed";
        return std::nullopt;
    }
    LauncherRequest request{FileCommand::Move, *root, *source, {}};
    const std::string_view tool = argv[3];
    const std::string_view destination = *destinationPath;
    if (tool == "/bin/mv") {
        request.command = FileCommand::Move;
    } else if (tool == "/bin/cp") {
        request.command = FileCommand::Copy;
    } else {
        *reason = "only /bin/mv and /bin/cp are run";
        return std::nullopt;
    }
    if (std::strcmp(argv[4], "-f") != 0) {
        *reason = "the only option accepted is -f";
        return std::nullopt;
    }
    if (!isAbsolute(request.root, "the root", reason) || !isAbsolute(request.source, "the source", reason))
        return std::nullopt;
    // A source ending in '/' has no last name to compare with an artwork file name.
    if (hasParentComponent(request.source) || lastName(request.source).empty()) {
        *reason = "the source does not name a file";
        return std::nullopt;
    }
    // The source's last name decides whether a bare folder destination is accepted.
    const auto target = artworkTarget(destination, lastName(request.source));
    if (!target) {
        *reason = "the destination is not a login artwork file of the volume";
        return std::nullopt;
    }
    request.target = *target;
    return request;
}
