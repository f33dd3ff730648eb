#pragma once

#include "HostSystem.h"

#include <QStringList>
#include <optional>

// The command line of the facilities that exist only off the Mac.
struct Options {
    HostOptions host;
};

// Parses the arguments (argv[0] first); on an invalid argument returns empty and fills error.
// Handles --help and --version by printing and exiting, as QCommandLineParser does.
// pkexec, unless the program runs as root or the user owns the root folder.
Elevation defaultElevation(const QString& root);

std::optional<Options> parseOptions(const QStringList& arguments, QString* error);
