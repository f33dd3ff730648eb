/*
 * Turns the command line into Options. QCommandLineParser does the parsing and the checks, and can
 * end the program. The argv overload then takes the values of --root and --home again from the raw
 * argv bytes, so those two folders never pass through text decoding. homeFolder supplies the
 * default home, and ownExecutable reads the running binary's path from the kernel.
 */
#include "Options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The options that take a value, so the raw scan below skips their values as the parser does.
constexpr std::string_view valueOptions[] = {"root", "home", "system-version", "screen", "elevation"};

// The user's home folder in its own bytes.
fs::path homeFolder()
{
    // An unset or empty HOME falls through to the password database. Qt's decoded home path is
    // used only when neither gives a folder.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return QDir::homePath().toStdString();
}

// Finds the last value of --name among the arguments, as QCommandLineParser reads it ("--name
// value" or "--name=value", up to a "--"), without decoding it.
std::optional<fs::path> rawValue(int argc, char** argv, std::string_view wanted)
{
    std::optional<fs::path> found;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Arguments after "--" are positional for the parser, so they are not scanned here either.
        if (argument == "--")
            break;
        if (!argument.starts_with("--"))
            continue;
        const std::string_view body = argument.substr(2);
        for (const std::string_view name : valueOptions) {
            // In the "--root value" form the value is the next argument. Skipping it with ++i
            // keeps a value that begins with "--" from being read as an option. A later match
            // overwrites an earlier one, so "--root /a --root=/b" yields /b, as parser.value does.
            if (body == name && i + 1 < argc) {
                if (name == wanted)
                    found = fs::path(argv[i + 1]);
                ++i;
                break;
            }
            // The '=' check keeps "--rootx=1" from matching "root". A value option that ends argv
            // has no value and is passed over.
            if (body.starts_with(name) && body.size() > name.size() && body[name.size()] == '=') {
                if (name == wanted)
                    found = fs::path(std::string(body.substr(name.size() + 1)));
                break;
            }
        }
    }
    return found;
}

} // namespace

std::optional<Options> parseOptions(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows and changes the login window artwork of a Mac OS X 10.5 to 10.8 system volume."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption root(QStringLiteral("root"),
                                  QStringLiteral("Folder that holds the system volume (its System folder; "
                                                 "default: / or the mounted Mac volume)."),
                                  QStringLiteral("folder"), QStringLiteral("/"));
    const QCommandLineOption home(QStringLiteral("home"),
                                  QStringLiteral("Home folder whose Library the program uses (default: one "
                                                 "for each volume under $XDG_DATA_HOME/sceneva/volumes)."),
                                  QStringLiteral("folder"), QDir::homePath());
    const QCommandLineOption version(QStringLiteral("system-version"),
                                     QStringLiteral("Use this system version (e.g. 10.8.2) instead of "
                                                    "the volume's SystemVersion.plist."),
                                     QStringLiteral("version"));
    const QCommandLineOption screen(QStringLiteral("screen"),
                                    QStringLiteral("Size of the Mac's main screen, e.g. 1440x900 "
                                                   "(default: this computer's primary screen)."),
                                    QStringLiteral("WIDTHxHEIGHT"));
    const QCommandLineOption elevation(QStringLiteral("elevation"),
                                       QStringLiteral("How system files are changed: pkexec (asks for "
                                                      "an administrator password) or none (for a root "
                                                      "folder you own)."),
                                       QStringLiteral("pkexec|none"));
    parser.addOptions({root, home, version, screen, elevation});
    // process() prints and exits for --help, --version and unknown options. Only positional
    // arguments and bad values come back here as errors.
    parser.process(arguments);
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    Options options;
    // isSet is false for the "/" default, so rootGiven tells an explicit "--root /" apart from no
    // --root.
    options.rootGiven = parser.isSet(root);
    options.homeGiven = parser.isSet(home);
    options.host.root = parser.value(root).toStdString();
    // The Qt default home declared above only shows in the help text; an absent --home is resolved
    // by homeFolder.
    options.host.home = parser.isSet(home) ? fs::path(parser.value(home).toStdString()) : homeFolder();
    if (parser.isSet(version))
        options.host.systemVersion = parser.value(version);
    if (parser.isSet(screen)) {
        // Each side has one to five digits with no leading zero, so 0 and 100000 are refused.
        // "1440x900" gives QSize(1440, 900).
        static const QRegularExpression size(QStringLiteral("^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$"));
        const auto match = size.match(parser.value(screen));
        if (!match.hasMatch()) {
            *error = QStringLiteral("--screen wants WIDTHxHEIGHT, e.g. 1440x900");
            return std::nullopt;
        }
        options.host.screen = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    const QString mode = parser.value(elevation);
    // An empty or absent --elevation is not an error: it leaves the choice to each volume.
    if (!parser.isSet(elevation)) {
        // The volume may be found only after the start, and another chosen later.
        options.host.elevation = Elevation::ByVolume;
    } else if (mode == u"none") {
        options.host.elevation = Elevation::None;
    } else if (mode == u"pkexec") {
        options.host.elevation = Elevation::Pkexec;
    } else {
        *error = QStringLiteral("--elevation wants pkexec or none");
        return std::nullopt;
    }
    return options;
}

std::optional<Options> parseOptions(int argc, char** argv, QString* error)
{
    QStringList arguments;
    // fromLocal8Bit may change bytes that are invalid in the locale's encoding. Only root and home
    // are taken back raw below; the other values keep the decoded text.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    auto options = parseOptions(arguments, error);
    if (!options)
        return options;
    // Runs only after the full parse has succeeded, so rawValue sees an argv already known to be
    // valid.
    if (auto root = rawValue(argc, argv, "root"))
        options->host.root = std::move(*root);
    if (auto home = rawValue(argc, argv, "home"))
        options->host.home = std::move(*home);
    return options;
}

fs::path ownExecutable()
{
    // readlink writes no terminating NUL and truncates silently. A length equal to the buffer size
    // may be cut, so that case falls back to Qt's path.
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
    if (length > 0 && size_t(length) < target.size()) {
        target.resize(size_t(length));
        return target;
    }
    return QCoreApplication::applicationFilePath().toStdString();
}
