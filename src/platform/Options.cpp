#include "Options.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unistd.h>

Elevation defaultElevation(const QString& root)
{
    struct stat info {};
    if (::geteuid() == 0)
        return Elevation::None;
    if (::stat(QFile::encodeName(root).constData(), &info) == 0 && info.st_uid == ::getuid())
        return Elevation::None;
    return Elevation::Pkexec;
}

std::optional<Options> parseOptions(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows and changes the login window artwork of a Mac OS X 10.5 to 10.8 system volume."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption root(QStringLiteral("root"),
                                  QStringLiteral("Folder that holds the system volume (its System folder)."),
                                  QStringLiteral("folder"), QStringLiteral("/"));
    const QCommandLineOption home(QStringLiteral("home"),
                                  QStringLiteral("Home folder whose Library the program uses."),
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
    parser.process(arguments);
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    Options options;
    options.host.root = parser.value(root);
    options.host.home = parser.value(home);
    if (parser.isSet(version))
        options.host.systemVersion = parser.value(version);
    if (parser.isSet(screen)) {
        static const QRegularExpression size(QStringLiteral("^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$"));
        const auto match = size.match(parser.value(screen));
        if (!match.hasMatch()) {
            *error = QStringLiteral("--screen wants WIDTHxHEIGHT, e.g. 1440x900");
            return std::nullopt;
        }
        options.host.screen = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    const QString mode = parser.value(elevation);
    if (!parser.isSet(elevation)) {
        options.host.elevation = defaultElevation(options.host.root);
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
