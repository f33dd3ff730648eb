#include "CommandLine.h"

#include <cstring>
#include <string_view>

namespace {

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

bool acceptablePath(std::string_view path, const char* what, std::string* reason)
{
    if (path.empty() || path.front() != '/') {
        *reason = std::string(what) + " is not an absolute path";
        return false;
    }
    if (hasParentComponent(path)) {
        *reason = std::string(what) + " contains a '..' component";
        return false;
    }
    return true;
}

} // namespace

std::optional<LauncherRequest> parseCommandLine(int argc, const char* const* argv, std::string* reason)
{
    if (argc != 5) {
        *reason = "usage: sceneva-launcher /bin/mv|/bin/cp -f SOURCE DESTINATION";
        return std::nullopt;
    }
    const std::string_view tool = argv[1];
    LauncherRequest request{FileCommand::Move, argv[3], argv[4]};
    if (tool == "/bin/mv") {
        request.command = FileCommand::Move;
    } else if (tool == "/bin/cp") {
        request.command = FileCommand::Copy;
    } else {
        *reason = "only /bin/mv and /bin/cp are run";
        return std::nullopt;
    }
    if (std::strcmp(argv[2], "-f") != 0) {
        *reason = "the only option accepted is -f";
        return std::nullopt;
    }
    if (!acceptablePath(request.source, "source", reason) || !acceptablePath(request.destination, "destination", reason))
        return std::nullopt;
    return request;
}
