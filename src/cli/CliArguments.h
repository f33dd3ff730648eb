#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The command line's words: a command with its operands and options, and the options it shares
// with the window, kept as the exact bytes given so that a name that is not UTF-8 still names
// its file.
struct CliArguments {
    QString command;
    std::vector<std::filesystem::path> operands;
    bool json = false;
    bool help = false;
    bool version = false;
    bool fresh = false;
    std::optional<std::filesystem::path> out;
    std::optional<std::filesystem::path> image;
    std::optional<std::filesystem::path> logo;
    // restore --from BUILD: the build whose backup may be put back after a system update.
    std::optional<QString> from;
    // --adopt FOLDER: a backup found elsewhere, to be used as the originals.
    std::optional<std::filesystem::path> adopt;
    // argv[0] and the shared options, for the window's own parser.
    std::vector<std::string> shared;

    // Parses argv; empty with error filled when a word is unknown or a value is missing.
    static std::optional<CliArguments> parse(int argc, char** argv, QString* error);
    // True when argv asks for the command line rather than the window: a command, --help or
    // --version. Nothing else is read, so the window's own options pass untouched.
    static bool wanted(int argc, char** argv);
    static const QStringList& commands();
};
