// Writes a small Mac OS X system volume for tests, demos and screenshots.

#include "DemoSystem.h"
#include "DemoVolumeWriter.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

#ifndef SCENEVA_DEFAULT_BALLOONHELP
#define SCENEVA_DEFAULT_BALLOONHELP "BalloonHelp"
#endif

namespace {
constexpr int kExitFailure = 1;
constexpr int kExitUnknownVersion = 2;

QtMessageHandler g_defaultHandler = nullptr;

// Qt warns about the missing runtime folder of a headless session; that is expected here, and
// failures must stay the single line callers read from stderr.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    if (g_defaultHandler)
        g_defaultHandler(type, context, message);
    else
        QTextStream(stderr) << message << Qt::endl;
}

int fail(const QString& message, int status = kExitFailure)
{
    QTextStream(stderr) << "sceneva-demo-volume: " << message << Qt::endl;
    return status;
}
}

int main(int argc, char* argv[])
{
    // Drawing text needs fonts, which need a platform plugin; this tool runs on build machines
    // and in tests without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_defaultHandler = qInstallMessageHandler(quietHandler);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sceneva-demo-volume"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a demo Mac OS X system volume with drawn login-window artwork."));
    parser.addHelpOption();
    const QCommandLineOption systemOption(
        QStringLiteral("system"),
        QStringLiteral("Mac OS X release: 10.5, 10.6, 10.7, 10.7.4, 10.8, or any 10.x.y with x from 5 to 8."),
        QStringLiteral("VERSION"));
    const QCommandLineOption balloonHelpOption(
        QStringLiteral("balloonhelp"), QStringLiteral("Art-file tool that packs SArtFile.bin (10.7.4 and later)."),
        QStringLiteral("PATH"), QStringLiteral(SCENEVA_DEFAULT_BALLOONHELP));
    parser.addOption(systemOption);
    parser.addOption(balloonHelpOption);
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("Root folder of the volume to write."));
    parser.process(app);

    if (!parser.isSet(systemOption))
        return fail(QStringLiteral("--system VERSION is required"));
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail(QStringLiteral("expected exactly one FOLDER argument"));

    const std::optional<DemoSystem> system = DemoSystem::fromArgument(parser.value(systemOption));
    if (!system)
        return fail(QStringLiteral("unknown system version \"%1\"").arg(parser.value(systemOption)),
                    kExitUnknownVersion);

    DemoVolumeWriter writer(*system, positional.first(), parser.value(balloonHelpOption));
    if (!writer.write())
        return fail(writer.errorString());
    return 0;
}
