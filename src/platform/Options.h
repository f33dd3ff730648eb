#pragma once

#include "HostSystem.h"

#include <QStringList>
#include <optional>

enum class Elevation { Pkexec, None };

// The command line of the facilities that exist only off the Mac.
struct Options {
    HostOptions host;
    Elevation elevation = Elevation::Pkexec;
};

// Parses the arguments (argv[0] first); on an invalid argument returns empty and fills error.
// Handles --help and --version by printing and exiting, as QCommandLineParser does.
std::optional<Options> parseOptions(const QStringList& arguments, QString* error);
