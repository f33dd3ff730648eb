#include "Startup.h"
#include "platform/HostSystem.h"
#include "platform/Options.h"
#include "platform/Platform.h"
#include "platform/QtDesktop.h"
#include "platform/QtDialogs.h"
#include "platform/QtScheduler.h"
#include "platform/ShellCommandRunner.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sceneva"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(SCENEVA_VERSION_MAJOR)
                                            .arg(SCENEVA_VERSION_MINOR)
                                            .arg(SCENEVA_VERSION_PATCH));
    QString error;
    auto options = parseOptions(QApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "Sceneva: %s\n", qPrintable(error));
        return 2;
    }
    options->host.executable = QApplication::applicationFilePath();

    HostSystem system(options->host);
    QtScheduler scheduler;
    QtDialogs dialogs;
    ShellCommandRunner runner;
    QtDesktop desktop;
    Platform platform{system, scheduler, dialogs, runner, desktop};
    installPlatform(&platform);

    startProgram();
    const int status = QApplication::exec();
    installPlatform(nullptr);
    return status;
}
