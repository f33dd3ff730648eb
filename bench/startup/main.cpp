// Start-up benchmark: how long the program takes from process start until both previews of the
// current artwork are shown on a 10.8 volume, against an anchor program (bench/startup/Anchor.cpp:
// a bare QMainWindow with a menu bar and a few labels, Qt Widgets only) counted as shown when
// its first paint has ended. The program's fixed pauses are taken out of its time, since they are
// its pacing, not its work. Runs under a real X server (Xvfb) and offscreen.
//
// Each round runs both programs, alternating which goes first, and the ratio is taken within the
// pair, so a busy neighbour on a shared machine weighs on both sides of one ratio.
//
// Then the command line's status on the same volume against sha256sum of the files it hashes.
//
//   sceneva-bench-startup [--rounds N] [--platforms xcb,offscreen]
// Prints the target and whether it was met; exits 0 whatever the figures (non-zero only when a
// run could not be made at all).
#include "app/Startup.h"
#include "platform/FontConfigPreload.h"
#include "platform/HostPlatform.h"
#include "ui/Canvas.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"

#include "../support/Figures.h"
#include "../support/SpawnClock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Counts the fixed pauses the program asks for while really waiting them out.
class CountingScheduler : public QtScheduler {
public:
    QCoro::Task<> pause(std::chrono::milliseconds duration) override
    {
        std::fprintf(stderr, "pause%lld %.1f\n", static_cast<long long>(duration.count()), sinceSpawn());
        total += duration;
        co_await QtScheduler::pause(duration);
    }
    std::chrono::milliseconds total{0};
};

// Notes when the window's first paint has ended (the queued call runs after the whole pass).
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, [] { std::fprintf(stderr, "painted %.1f\n", sinceSpawn()); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

int runSceneva(int argc, char** argv, const QString& root, const QString& home)
{
    std::fprintf(stderr, "main %.1f\n", sinceSpawn());
    // As the program's own main() does.
    FontConfigPreload fonts;
    QApplication application(argc, argv);
    std::fprintf(stderr, "application %.1f\n", sinceSpawn());
    HostOptions options;
    options.root = root.toStdString();
    options.home = home.toStdString();
    options.screen = QSize(1440, 900);
    options.executable = SCENEVA_EXECUTABLE;
    CountingScheduler scheduler;
    const HostPlatform platform(options, &scheduler);
    startProgram();
    MainWin* window = MainWin::instance();
    FirstPaint firstPaint;
    window->installEventFilter(&firstPaint);
    std::fprintf(stderr, "window %.1f\n", sinceSpawn());
    QObject::connect(window, &MainWin::openSequenceFinished, [&] {
        // Only a start that showed both previews counts.
        const bool shown = window->SysVer == 1080 && window->IWCur()->picture() && window->LogoCur()->backdrop();
        std::printf("shown %.3f\npauses %lld\npeak %ld\n", sinceSpawn(), static_cast<long long>(scheduler.total.count()),
                    ownPeakKiB());
        std::fflush(stdout);
        if (!shown)
            QCoreApplication::exit(1);
        // Close as the user would, so the next start finds the staging folder as a normal run
        // leaves it; the close handler ends the program.
        QTimer::singleShot(0, window, [window] { window->close(); });
    });
    const int code = QApplication::exec();
    fonts.join();
    return code;
}

// What a child printed on stdout and stderr: "name value" lines.
using Figures = std::map<QByteArray, double>;

Figures timeChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& base)
{
    QProcess child;
    QProcessEnvironment environment = base;
    environment.insert(QStringLiteral("SCENEVA_BENCH_SPAWNED"), QString::number(qint64(monotonicNs())));
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    if (!child.waitForFinished(60000)) {
        // A start that shows a message box waits for a user who is not there.
        child.kill();
        child.waitForFinished();
        std::fprintf(stderr, "%s did not finish within 60 s\n", qPrintable(program));
        std::exit(2);
    }
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(arguments.join(u' ')),
                     output.constData());
        std::exit(2);
    }
    Figures figures;
    for (const QByteArray& line : output.split('\n')) {
        const int blank = line.indexOf(' ');
        bool ok = false;
        const double value = line.mid(blank + 1).toDouble(&ok);
        if (blank > 0 && ok)
            figures.emplace(line.left(blank), value); // the first of each, as a close repeats a pause
    }
    if (!figures.count("shown")) {
        std::fprintf(stderr, "%s never counted as shown: %s\n", qPrintable(program), output.constData());
        std::exit(2);
    }
    return figures;
}

// A private X server for the run, or nothing when Xvfb is not installed.
class XServer {
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        if (!m_server.waitForReadyRead(10000))
            return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readLine().trimmed());
        return m_display.size() > 1;
    }
    QString display() const { return m_display; }
    ~XServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }

private:
    QProcess m_server;
    QString m_display;
};

// Targets on the medians: work under Xvfb and offscreen, and peak memory, each against the anchor.
constexpr double kTargetRatio = 1.15;
constexpr double kOffscreenTargetRatio = 2.0;
constexpr double kPeakTargetRatio = 1.15;

void benchmark(const QString& platformName, const QProcessEnvironment& environment, int rounds,
               const QString& root, const QString& home)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString anchor = QStringLiteral(SCENEVA_BENCH_ANCHOR);
    const QStringList scenevaArguments{QStringLiteral("--child-sceneva"), root, home};
    auto sceneva = [&] { return timeChild(self, scenevaArguments, environment); };
    auto bare = [&] { return timeChild(anchor, {}, environment); };

    // The first start takes the backup; the rounds measure ordinary starts after it.
    const Figures first = sceneva();
    bare();
    std::vector<double> work, totals, anchors, ratios, windows, painted, copied, scenevaPeak, anchorPeak, peakRatios;
    double pauses = 0;
    for (int round = 0; round < rounds; ++round) {
        auto [s, a] = inTurn(round % 2 == 0, sceneva, bare);
        pauses = s["pauses"];
        totals.push_back(s["shown"]);
        work.push_back(s["shown"] - s["pauses"]);
        windows.push_back(s["window"]);
        painted.push_back(s["painted"]);
        copied.push_back(s["pause200"]);
        scenevaPeak.push_back(s["peak"] / 1024);
        anchors.push_back(a["shown"]);
        anchorPeak.push_back(a["peak"] / 1024);
        peakRatios.push_back(scenevaPeak.back() / anchorPeak.back());
        ratios.push_back(work.back() / anchors.back());
    }
    const Spread w = spread(work), t = spread(totals), b = spread(anchors), r = spread(ratios);
    std::printf("\n%s: %d rounds, order alternating\n", qPrintable(platformName), rounds);
    std::printf("  first start (takes the backup): %.1f ms, of which fixed pauses %.0f ms\n", first.at("shown"),
                first.at("pauses"));
    std::printf("  %-44s %8s %8s %8s\n", "", "min", "median", "max");
    std::printf("  %-44s %8.1f %8.1f %8.1f\n", "start on 10.8, until both previews shown (ms)", t.min, t.median, t.max);
    std::printf("  %-44s %8.1f %8.1f %8.1f\n", "  work outside its fixed pauses (ms)", w.min, w.median, w.max);
    std::printf("  %-44s %8.1f %8.1f %8.1f\n", "anchor, until its first paint ended (ms)", b.min, b.median, b.max);
    std::printf("  %-44s %8.2f %8.2f %8.2f\n", "ratio work / anchor, pair by pair", r.min, r.median, r.max);
    std::printf("  fixed pauses: %.0f ms; program timeline (median): main window made %.1f ms, first paint ended "
                "%.1f ms, 200 ms pause after the copy began %.1f ms\n",
                pauses, spread(windows).median, spread(painted).median, spread(copied).median);
    const Spread m = spread(peakRatios);
    std::printf("  peak memory of a start (median): program %.1f MiB, anchor %.1f MiB\n", spread(scenevaPeak).median,
                spread(anchorPeak).median);
    std::printf("  %-44s %8.2f %8.2f %8.2f\n", "ratio peak memory / anchor, pair by pair", m.min, m.median, m.max);
    const bool xvfb = platformName.startsWith(QStringLiteral("xcb"));
    const double target = xvfb ? kTargetRatio : kOffscreenTargetRatio;
    std::printf("  target: median work ratio <= %.2f %s: %s\n", target, xvfb ? "under Xvfb" : "offscreen",
                r.median <= target ? "met" : "MISSED");
    std::printf("  target: median peak memory ratio <= %.2f: %s\n", kPeakTargetRatio,
                m.median <= kPeakTargetRatio ? "met" : "MISSED");
}

// Wall-clock milliseconds of one whole process, which must end with status 0.
double timeProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed\n", qPrintable(program), qPrintable(arguments.join(u' ')));
        std::exit(2);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// The command line's status, which reads and hashes the system's artwork, against sha256sum of
// the same files. No display at all, as in a script over ssh.
void benchmarkStatus(int rounds, const QString& root, const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    const QStringList status{QStringLiteral("--root"), root, QStringLiteral("--home"), home, QStringLiteral("--json"),
                             QStringLiteral("status")};
    QStringList files;
    for (const char* file : {"System/Library/CoreServices/SystemVersion.plist",
                             "System/Library/PrivateFrameworks/CoreUI.framework/Resources/SArtFile.bin",
                             "System/Library/PrivateFrameworks/LoginUIKit.framework/Versions/A/Frameworks/"
                             "LoginUICore.framework/Versions/A/Resources/appleLinen.png"})
        files << root + u'/' + QLatin1String(file);
    files << home + QStringLiteral("/Library/com.dravik.sceneva/DefaultDesktop__Apple/SArtFile.bin")
          << home + QStringLiteral("/Library/com.dravik.sceneva/DefaultLogo__Apple/appleLinen.png");
    const QString sha256sum = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
    auto sceneva = [&] { return timeProcess(QStringLiteral(SCENEVA_EXECUTABLE), status, environment); };
    auto anchor = [&] { return timeProcess(sha256sum, files, environment); };
    sceneva();
    anchor();
    std::vector<double> mine, theirs, ratios;
    for (int round = 0; round < rounds; ++round) {
        auto [s, a] = inTurn(round % 2 == 0, sceneva, anchor);
        mine.push_back(s);
        theirs.push_back(a);
        ratios.push_back(s / a);
    }
    const Spread m = spread(mine), t = spread(theirs), r = spread(ratios);
    std::printf("\ncommand line, no display: %d rounds, order alternating\n", rounds);
    std::printf("  %-44s %8s %8s %8s\n", "", "min", "median", "max");
    std::printf("  %-44s %8.1f %8.1f %8.1f\n", "sceneva --json status on 10.8 (ms)", m.min, m.median, m.max);
    std::printf("  %-44s %8.1f %8.1f %8.1f\n", "sha256sum of the same five files (ms)", t.min, t.median, t.max);
    std::printf("  %-44s %8.2f %8.2f %8.2f\n", "ratio status / sha256sum, pair by pair", r.min, r.median, r.max);
    std::printf("  no target yet\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--child-sceneva")
        return runSceneva(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QCoreApplication application(argc, argv);
    int rounds = 9;
    QStringList platforms{QStringLiteral("xcb"), QStringLiteral("offscreen")};
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QStringLiteral("--rounds"))
            rounds = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QStringLiteral("--platforms"))
            platforms = arguments[i + 1].split(u',', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/volume");
    const QString home = dir.path() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/Library/Preferences"));
    if (QProcess::execute(QStringLiteral(SCENEVA_DEMO_VOLUME_TOOL),
                          {QStringLiteral("--system"), QStringLiteral("10.8"), QStringLiteral("--balloonhelp"),
                           QStringLiteral(SCENEVA_BALLOONHELP), root})
        != 0) {
        std::fprintf(stderr, "could not write the demo volume\n");
        return 2;
    }

    std::printf("start-up benchmark: the program on a 10.8 demo volume against a bare QMainWindow with a menu bar "
                "and labels.\nThe machine may be shared with other work: read the spread, not one figure.\n");
    for (const QString& name : platforms) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), name);
        XServer server;
        QString label = name;
        if (name == QStringLiteral("xcb")) {
            if (!server.start()) {
                std::printf("\nxcb: skipped, Xvfb could not be started (install the xvfb package)\n");
                continue;
            }
            environment.insert(QStringLiteral("DISPLAY"), server.display());
            label = QStringLiteral("xcb (Xvfb %1)").arg(server.display());
        }
        benchmark(label, environment, rounds, root, home);
        std::fflush(stdout);
    }
    // The window's starts above took the backup that status reports on.
    benchmarkStatus(rounds, root, home);
    return 0;
}
