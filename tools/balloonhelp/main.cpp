// BalloonHelp: packs a folder into an art file and unpacks it again.
//   BalloonHelp -d ARTFILE FOLDER   unpack every entry into FOLDER
//   BalloonHelp -e FOLDER ARTFILE   pack every regular file of FOLDER into ARTFILE
// Exit status: 0 done, 1 bad input or a failed read or write, 2 wrong usage.

#include "ArtPacker.h"
#include "ArtUnpacker.h"

#include <csignal>
#include <cstdio>
#include <string_view>

namespace {
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

int usage()
{
    std::fputs("usage: BalloonHelp -d ARTFILE FOLDER | BalloonHelp -e FOLDER ARTFILE\n", stderr);
    return kExitUsage;
}

int report(const ArtStatus& status)
{
    if (status.ok())
        return 0;
    std::fprintf(stderr, "BalloonHelp: %s\n", status.message().c_str());
    return kExitBadInput;
}
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return usage();
    // Past a file-size limit, a write should fail and be cleaned up, not kill the process
    // and strand its temporary files.
    std::signal(SIGXFSZ, SIG_IGN);

    const std::string_view mode = argv[1];
    if (mode == "-d") {
        ArtUnpacker unpacker;
        return report(unpacker.unpack(argv[2], argv[3]));
    }
    if (mode == "-e") {
        ArtPacker packer;
        return report(packer.pack(argv[2], argv[3]));
    }
    return usage();
}
