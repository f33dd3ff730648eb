// Keeps a volume's login image in the history, as a job does before its replace, and stops itself
// dead at a chosen file-system step, as a kill would. When the keep says the bytes are kept, it
// then replaces the image, as the job's step would.
//
//   sceneva-history-write-child ROOT HOME KILL_AT
//
// KILL_AT counts the steps from 1; 0 runs to the end and prints "steps N".

#include "support/TestPlatform.h"

#include "app/ArtworkLocations.h"
#include "platform/FileSystemSteps.h"
#include "store/ReplacedHistory.h"

#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fputs("usage: sceneva-history-write-child ROOT HOME KILL_AT\n", stderr);
        return 2;
    }
    const int killAt = std::atoi(argv[3]);
    TestPlatform platform(TestPlatform::optionsFor(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    int steps = 0;
    FileSystemSteps::setHook([&steps, killAt](const char*, const std::filesystem::path&) {
        if (++steps == killAt)
            std::raise(SIGKILL);
    });
    const ArtworkLocations at(platform.system, 106);
    ReplacedHistory history(at);
    const FileHandle image = at.imageFile();
    if (!history.keepBeforeReplace(image, QDateTime::currentDateTimeUtc()))
        return 5;
    FileSystemSteps::setHook({});
    // The replace, only after the keep: another picture in the system's place.
    QFile replaced(QString::fromStdString(image.nativePath().string()));
    if (!replaced.open(QIODevice::WriteOnly | QIODevice::Truncate) || replaced.write("replaced") != 8)
        return 6;
    replaced.close();
    std::printf("steps %d\n", steps);
    std::fflush(stdout);
    std::_Exit(0);
}
