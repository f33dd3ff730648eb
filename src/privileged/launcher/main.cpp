// Runs as root under pkexec: it carries out one /bin/mv -f or /bin/cp -f that the program asked
// for and refuses every other command line before touching a file.

#include "CommandLine.h"
#include "FileReplace.h"
#include "LauncherProtocol.h"

#include <cstdio>
#include <unistd.h>

using LauncherProtocol::kMarker;
using LauncherProtocol::kRefused;

int main(int argc, char** argv)
{
    std::string reason;
    const auto request = parseCommandLine(argc, argv, &reason);
    if (!request) {
        std::fprintf(stderr, "sceneva-launcher: refused: %s\n", reason.c_str());
        return kRefused;
    }
    if (::write(STDOUT_FILENO, &kMarker, 1) != 1)
        return kRefused;
    const char* tool = request->command == FileCommand::Move ? "mv" : "cp";
    if (const ReplaceError error = replaceFile(request->command, request->source, request->destination)) {
        std::fprintf(stderr, "%s: %s\n", tool, error.message.c_str());
        return 1;
    }
    return 0;
}
