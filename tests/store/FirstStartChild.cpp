// Starts the program once on a test volume and stops it dead at a chosen file-system step, as a
// kill would: no destructor, no close handler, no clean-up runs.
//
//   sceneva-first-start-child ROOT HOME KILL_AT
//
// KILL_AT counts the steps from 1; 0 runs the open sequence to its end and then prints
// "steps N" with the number of steps it took, and each message the program showed on a line
// of its own.

#include "support/TestPlatform.h"
#include "support/WindowIdle.h"

#include "app/Startup.h"
#include "platform/FileSystemSteps.h"
#include "ui/MainWin.h"

#include <QApplication>
#include <QSignalSpy>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fputs("usage: sceneva-first-start-child ROOT HOME KILL_AT\n", stderr);
        return 2;
    }
    const int killAt = std::atoi(argv[3]);
    TestPlatform platform(TestPlatform::optionsFor(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    int steps = 0;
    FileSystemSteps::setHook([&steps, killAt](const char*, const std::filesystem::path&) {
        if (++steps == killAt)
            std::raise(SIGKILL);
    });

    startProgram();
    MainWin* window = findMainWin();
    if (!window) {
        std::fputs("no main window\n", stderr);
        return 3;
    }
    QSignalSpy finished(window, &MainWin::openSequenceFinished);
    if (!finished.wait(60000)) {
        std::fputs("the open sequence did not finish\n", stderr);
        return 4;
    }
    std::printf("steps %d\n", steps);
    for (const QString& message : platform.dialogs.messages)
        std::printf("%s\n", qPrintable(QString(message).replace(u'\n', u' ')));
    std::fflush(stdout);
    // Like the killed runs, the process ends without the close handler, which would empty the
    // staging folder the next start is checked against.
    std::_Exit(0);
}
