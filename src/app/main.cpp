/*
 * Starts the program: a command, --help or --version runs and exits with no display at all;
 * otherwise fonts start preloading, the Qt application is made, options are parsed, the start is
 * launched and the event loop runs. The font preload is joined before the loop's exit code is
 * returned.
 */
#include "Startup.h"
#include "cli/CommandLine.h"
#include "platform/FontConfigPreload.h"
#include "platform/HostPlatform.h"
#include "platform/Options.h"

#include <QApplication>
#include <cstdio>

namespace {

int run(int argc, char** argv)
{
    QApplication::setApplicationName(QStringLiteral("Sceneva"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(SCENEVA_VERSION_MAJOR)
                                            .arg(SCENEVA_VERSION_MINOR)
                                            .arg(SCENEVA_VERSION_PATCH));
    QString error;
    // QApplication has taken its own options out of argv by now.
    auto options = parseOptions(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "Sceneva: %s\n", qPrintable(error));
        // Bad options end the program with status 2 and the parser's message, before any window or
        // platform is made.
        return 2;
    }
    options->host.executable = ownExecutable();

    const HostPlatform platform(options->host);
    // Each flag is true when the user did not name that folder.
    startProgram({!options->rootGiven, !options->homeGiven});
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    // A command, --help or --version: no window, so no display is needed.
    if (CommandLine::wanted(argc, argv))
        return CommandLine::run(argc, argv);
    FontConfigPreload fonts;
    QApplication application(argc, argv);
    const int code = run(argc, argv);
    // Waits for the preload to end, whatever code the run returned.
    fonts.join();
    return code;
}
