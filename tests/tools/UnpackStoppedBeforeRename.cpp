// Unpacks like "BalloonHelp -d ARTFILE FOLDER", but kills itself at the last moment before the
// finished folder would be renamed into place: what an unpack interrupted by a crash, a kill
// or a power cut at its very last step leaves behind.

#include "ArtUnpacker.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: unpack-stopped-before-rename ARTFILE FOLDER\n", stderr);
        return 2;
    }
    ArtUnpacker unpacker([] { std::raise(SIGKILL); });
    const ArtStatus status = unpacker.unpack(argv[1], argv[2]);
    std::fprintf(stderr, "not stopped: %s\n", status.ok() ? "done" : status.message().c_str());
    return 1;
}
