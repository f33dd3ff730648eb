// Start-up benchmark: how long the program takes from process start until both previews of the
// current artwork are shown on a 10.8 volume, against a minimal Qt program that only shows a
// 640 x 300 window. The program's fixed pauses are counted separately, since they are part of
// its pacing, not of its work.
//
//   sceneva-bench-startup [--runs N]
// The same executable is its own child in two modes: --child-sceneva and --child-minimal.
#include "app/Startup.h"
#include "platform/HostPlatform.h"
#include "ui/Canvas.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// Counts the fixed pauses the program asks for while really waiting them out.
class CountingScheduler : public QtScheduler {
public:
    QCoro::Task<> pause(std::chrono::milliseconds duration) override
    {
        total += duration;
        co_await QtScheduler::pause(duration);
    }
    std::chrono::milliseconds total{0};
};

// Milliseconds since the parent started this process, for the timeline on stderr.
double sinceSpawn()
{
    static const qint64 spawned = qEnvironmentVariable("SCENEVA_BENCH_SPAWNED").toLongLong();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (qint64(now.tv_sec) * 1000000000 + now.tv_nsec - spawned) / 1e6;
}

int runSceneva(int argc, char** argv, const QString& root, const QString& home)
{
    std::fprintf(stderr, "main %.1f\n", sinceSpawn());
    QApplication application(argc, argv);
    std::fprintf(stderr, "application %.1f\n", sinceSpawn());
    HostOptions options;
    options.root = root;
    options.home = home;
    options.screen = QSize(1440, 900);
    options.executable = QStringLiteral(SCENEVA_EXECUTABLE);
    CountingScheduler scheduler;
    const HostPlatform platform(options, &scheduler);
    startProgram();
    MainWin* window = MainWin::instance();
    std::fprintf(stderr, "window %.1f\n", sinceSpawn());
    QObject::connect(window, &MainWin::openSequenceFinished, [&] {
        std::fprintf(stderr, "finished %.1f\n", sinceSpawn());
        std::printf("pauses %lld\n", static_cast<long long>(scheduler.total.count()));
        std::fflush(stdout);
        // Only a start that showed both previews counts.
        const bool shown = window->SysVer == 1080 && window->IWCur()->picture() && window->LogoCur()->backdrop();
        if (!shown)
            QCoreApplication::exit(1);
        // Close as the user would, so the next start finds the staging folder as a normal run
        // leaves it; the close handler ends the program.
        QTimer::singleShot(0, window, [window] { window->close(); });
    });
    return QApplication::exec();
}

// Shown means painted once, as the program's previews count as shown once they are drawn.
class MinimalWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        std::fprintf(stderr, "finished %.1f\n", sinceSpawn());
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
};

int runMinimal(int argc, char** argv)
{
    sinceSpawn();
    QApplication application(argc, argv);
    MinimalWindow window;
    window.setFixedSize(640, 300);
    window.show();
    return QApplication::exec();
}

struct Run {
    double totalMs;
    double pausesMs;
    double windowMs; // until the main window existed, from the child's own timeline
};

Run timeChild(const QString& mode, const QString& root, const QString& home)
{
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SCENEVA_BENCH_SPAWNED"),
                       QString::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {mode, root, home});
    if (!child.waitForFinished(60000)) {
        // A start that shows a message box waits for a user who is not there.
        child.kill();
        child.waitForFinished();
        std::fprintf(stderr, "child %s did not finish within 60 s\n", qPrintable(mode));
        std::exit(1);
    }
    const double total = clock.nsecsElapsed() / 1e6;
    double pauses = 0;
    const QByteArray output = child.readAllStandardOutput();
    if (output.startsWith("pauses "))
        pauses = output.mid(7).trimmed().toDouble();
    const QByteArray timeline = child.readAllStandardError();
    if (child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed: %s\n", qPrintable(mode), timeline.constData());
        std::exit(1);
    }
    // The child's own clock from its spawn to the moment it counts as shown; its exit (the close
    // handler, tearing down) is not part of the start.
    double window = 0;
    double shown = total;
    for (const QByteArray& line : timeline.split('\n')) {
        if (line.startsWith("window "))
            window = line.mid(7).toDouble();
        else if (line.startsWith("finished "))
            shown = line.mid(9).toDouble();
    }
    return {shown, pauses, window};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--child-sceneva")
        return runSceneva(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc >= 2 && QByteArray(argv[1]) == "--child-minimal")
        return runMinimal(argc, argv);

    QCoreApplication application(argc, argv);
    int runs = 5;
    if (argc >= 3 && QByteArray(argv[1]) == "--runs")
        runs = std::max(1, QByteArray(argv[2]).toInt());
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));

    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/volume");
    const QString home = dir.path() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/Library/Preferences"));
    if (QProcess::execute(QStringLiteral(SCENEVA_DEMO_VOLUME_TOOL),
                          {QStringLiteral("--system"), QStringLiteral("10.8"), QStringLiteral("--balloonhelp"),
                           QStringLiteral(SCENEVA_BALLOONHELP), root})
        != 0) {
        std::fprintf(stderr, "could not write the demo volume\n");
        return 1;
    }

    // The first start takes the backup; the runs measured are ordinary starts after it.
    const Run first = timeChild(QStringLiteral("--child-sceneva"), root, home);
    std::vector<double> work, totals, pauses, minimal, windows;
    for (int i = 0; i < runs; ++i) {
        const Run sceneva = timeChild(QStringLiteral("--child-sceneva"), root, home);
        totals.push_back(sceneva.totalMs);
        pauses.push_back(sceneva.pausesMs);
        work.push_back(sceneva.totalMs - sceneva.pausesMs);
        windows.push_back(sceneva.windowMs);
        minimal.push_back(timeChild(QStringLiteral("--child-minimal"), root, home).totalMs);
    }
    std::printf("first start (with backup): %.1f ms, of which fixed pauses %.0f ms\n", first.totalMs, first.pausesMs);
    std::printf("start on 10.8, median of %d: %.1f ms, of which fixed pauses %.0f ms\n", runs, median(totals),
                median(pauses));
    std::printf("work outside the pauses: %.1f ms, of which %.1f ms until the main window existed\n",
                median(work), median(windows));
    std::printf("minimal Qt program showing 640 x 300: %.1f ms\n", median(minimal));
    std::printf("ratio work / minimal: %.2f (target: at most 2)\n", median(work) / median(minimal));
    return 0;
}
