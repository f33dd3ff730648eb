// Runs as root under pkexec: it carries out one /bin/mv -f or /bin/cp -f onto a login artwork
// file of the volume the program opened, and refuses everything else before touching a file.

#include "CallerRights.h"
#include "CommandLine.h"
#include "FileReplace.h"
#include "LauncherProtocol.h"

#include <cstdio>
#include <unistd.h>

using namespace LauncherProtocol;

namespace {

int report(const char* what, const LauncherResult& result)
{
    // The reason goes to standard error only: the program shows standard output to the user.
    if (!result.message.empty())
        std::fprintf(stderr, "sceneva-launcher: %s: %s\n", what, result.message.c_str());
    return result.status;
}

} // namespace

int main(int argc, char** argv)
{
    std::string reason;
    const auto request = parseCommandLine(argc, argv, &reason);
    if (!request)
        return report("refused", {kRefused, reason});
    const auto caller = findCaller();
    if (!caller)
        return report("refused", {kRefused, "the user who asked is unknown"});
    FileReplace replace(*request, *caller);
    const LauncherResult prepared = replace.prepare();
    if (prepared.status == kRefused)
        return report("refused", prepared);
    if (::write(STDOUT_FILENO, &kMarker, 1) != 1)
        return kFailed;
    if (prepared.status != kDone)
        return report("failed", prepared);
    const LauncherResult result = replace.replace();
    return report(result.status == kDone ? "warning" : "failed", result);
}
