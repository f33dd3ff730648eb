#pragma once

#include "HostSystem.h"

#include <QStringList>
#include <optional>

// The command line of the facilities that exist only off the Mac.
struct Options {
    HostOptions host;
    bool rootGiven = false; // without --root the start looks for a mounted Mac volume
    bool homeGiven = false; // without --home each volume has a home folder of its own
};

// Parses the arguments (argv[0] first); on an invalid argument returns empty and fills error.
// Handles --help and --version by printing and exiting, as QCommandLineParser does.
std::optional<Options> parseOptions(const QStringList& arguments, QString* error);
// The same from the program's own argv, with --root and --home kept as their exact bytes: a
// decoded name that is not valid UTF-8 would lead to another folder.
std::optional<Options> parseOptions(int argc, char** argv, QString* error);

// The program's own executable file, exactly as the kernel names it.
std::filesystem::path ownExecutable();
