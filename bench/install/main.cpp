// Install benchmark (run by hand, not a test): one install of a 6000 x 4000 JPEG on a fresh
// 10.8 demo volume at 2880 x 1800, from the click on SetButton until the job has closed, with
// every pause taking no time (the virtual scheduler), against the same run's vips crop, resize
// and JPEG save, tar -cf of the art file's entries and cp of the art file, interleaved and
// alternating who goes first.
//   sceneva-bench-install [--rounds N]
// Prints the times, where the install's work goes, the ratios pair by pair (min, median, max)
// and whether the target is met. Always exits 0 once it has run.

#include "../support/Figures.h"
#include "../support/Photo.h"
#include "support/DrainEvents.h"
#include "support/TestPlatform.h"
#include "support/UriListDrop.h"
#include "support/VersionScenes.h"
#include "support/WindowIdle.h"

#include "artwork/ScreenFitting.h"
#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "ui/BuiltinPictures.h"
#include "ui/FileTypes.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr QSize kPicture(6000, 4000);
constexpr QSize kScreen(2880, 1800);
constexpr int kDefaultRounds = 3;
constexpr int kTarget = 150; // percent of vips + tar + cp

// Seconds a command line takes; negative when it failed.
double run(const QString& program, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    const int status = QProcess::execute(program, arguments);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (status != 0) {
        std::fprintf(stderr, "bench-install: %s failed\n", qPrintable(program));
        return -1;
    }
    return seconds;
}

struct Install {
    double seconds = -1; // the click until the job has closed; pauses take no time
    double fitting = 0;  // the same fitting and JPEG encode again, timed alone
    double encode = 0;
};

// One install on a fresh volume through the real window and launcher; the fitting and encode
// are repeated alone afterwards to show their share.
Install install(const QString& picture, const QString& scratch)
{
    Install result;
    Scene scene(QStringLiteral("10.8"));
    if (!scene.isValid())
        return result;
    HostOptions options = scene.options();
    options.screen = kScreen;
    BuiltinPictures::resetForTesting();
    FileTypes::registerTypes();
    auto platform = std::make_unique<TestPlatform>(options);
    MainWin* window = MainWin::instance();
    QSignalSpy opened(window, &MainWin::openSequenceFinished);
    if (opened.wait(60000) && waitUntilIdle(window)
        && dropUriList(window->IWNew(), fileUri(QFile::encodeName(picture)) + "\r\n").dropAccepted) {
        drainEvents();
        waitUntilIdle(window);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(window->SetButton(), Qt::LeftButton);
        const bool ended = waitUntilIdle(window, 120000);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (ended && platform->dialogs.messages.isEmpty())
            result.seconds = seconds;
        else
            std::fprintf(stderr, "bench-install: the install did not end cleanly: %s\n",
                         qPrintable(platform->dialogs.messages.join(u'|')));
    }
    drainEvents();
    waitUntilIdle(window);
    delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform.reset();
    BuiltinPictures::resetForTesting();

    QElapsedTimer timer;
    timer.start();
    const QImage fitted = ScreenFitting::fitted(FileHandle(QFile::encodeName(picture).toStdString()), kScreen);
    result.fitting = timer.nsecsElapsed() / 1e9;
    timer.restart();
    saveJpeg(fitted, FileHandle(QFile::encodeName(scratch + QStringLiteral("/fitted.jpg")).toStdString()));
    result.encode = timer.nsecsElapsed() / 1e9;
    return result;
}

void report(const char* name, const std::vector<double>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("%-40s %8.0f %8.0f %8.0f\n", name, *low * 1000, median(values) * 1000, *high * 1000);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int rounds = kDefaultRounds;
    if (argc == 3 && QByteArray(argv[1]) == "--rounds")
        rounds = std::max(1, std::atoi(argv[2]));
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vips"));
    const QString tar = QStandardPaths::findExecutable(QStringLiteral("tar"));
    const QString cp = QStandardPaths::findExecutable(QStringLiteral("cp"));
    if (vips.isEmpty() || tar.isEmpty() || cp.isEmpty()) {
        std::fprintf(stderr, "bench-install: needs vips (libvips-tools), tar and cp\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("photo.jpg"));
    std::printf("Making a %dx%d JPEG ...\n", kPicture.width(), kPicture.height());
    if (!photo(kPicture).save(picture, "jpeg", 90)) {
        std::fprintf(stderr, "bench-install: cannot write the picture\n");
        return 0;
    }
    const QString artFile = pristine(QStringLiteral("10.8")).systemPath(kArtFile);
    const Unpacked entries(artFile);
    if (!entries.isValid()) {
        std::fprintf(stderr, "bench-install: cannot unpack the demo volume's art file\n");
        return 0;
    }
    const QRect band = ScreenFitting::band(kPicture, kScreen);
    const QString scale = QString::number(double(kScreen.width()) / band.width(), 'f', 6);
    const QString vscale = QString::number(double(kScreen.height()) / band.height(), 'f', 6);
    const QString cropped = dir.filePath(QStringLiteral("band.v"));
    const auto anchors = [&] {
        const double crop = run(vips, {QStringLiteral("crop"), picture, cropped, QStringLiteral("0"),
                                       QString::number(band.y()), QString::number(band.width()),
                                       QString::number(band.height())});
        const double resize = run(vips, {QStringLiteral("resize"), cropped, dir.filePath(QStringLiteral("vips.jpg")),
                                         scale, QStringLiteral("--vscale"), vscale});
        const double archive = run(tar, {QStringLiteral("-cf"), dir.filePath(QStringLiteral("entries.tar")),
                                         QStringLiteral("-C"), entries.path(QString()), QStringLiteral(".")});
        const double copy = run(cp, {QStringLiteral("-f"), artFile, dir.filePath(QStringLiteral("copy"))});
        return std::vector<double>{crop + resize, archive, copy};
    };

    std::vector<double> work, fitting, encode, rest, vipsTimes, tarTimes, cpTimes, ratios;
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d of %d\n", round + 1, rounds);
        std::fflush(stdout);
        Install ours;
        std::vector<double> theirs;
        if (round % 2 == 0) {
            ours = install(picture, dir.path());
            theirs = anchors();
        } else {
            theirs = anchors();
            ours = install(picture, dir.path());
        }
        if (ours.seconds < 0 || std::any_of(theirs.begin(), theirs.end(), [](double s) { return s < 0; }))
            continue;
        work.push_back(ours.seconds);
        fitting.push_back(ours.fitting);
        encode.push_back(ours.encode);
        rest.push_back(std::max(0.0, ours.seconds - ours.fitting - ours.encode));
        vipsTimes.push_back(theirs[0]);
        tarTimes.push_back(theirs[1]);
        cpTimes.push_back(theirs[2]);
        ratios.push_back(ours.seconds / (theirs[0] + theirs[1] + theirs[2]));
    }
    if (ratios.empty()) {
        std::fprintf(stderr, "bench-install: no round completed\n");
        return 0;
    }
    std::printf("\n%-40s %8s %8s %8s\n", "ms", "min", "median", "max");
    report("install, click to closed (no pauses)", work);
    report("  fitting (timed alone)", fitting);
    report("  JPEG encode (timed alone)", encode);
    report("  the rest: repack, move, preview, steps", rest);
    report("vips crop + resize + JPEG save", vipsTimes);
    report("tar -cf of the art file's entries", tarTimes);
    report("cp of the art file", cpTimes);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    const double mid = median(ratios);
    std::printf("\ninstall / (vips + tar + cp): min %.2f, median %.2f, max %.2f over %zu rounds\n", *low, mid, *high,
                ratios.size());
    std::printf("target: median <= %.1f: %s\n", kTarget / 100.0, mid * 100 <= kTarget ? "met" : "MISSED");
    return 0;
}
