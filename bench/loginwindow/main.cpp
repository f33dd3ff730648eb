// Login-window benchmark (run by hand, not a test): on a 10.8 demo volume with a 2880 x 1800
// target, a 6000 x 4000 JPEG is dropped, then the mock-up window is opened with nothing fitted
// yet, from the command until it has painted. The anchor, interleaved and alternating who goes
// first, is a bare Qt window showing the same JPEG at the same size, decoded by Qt's reader at
// a reduced size: the least any program pays to show that picture. A reopening with the fitted
// picture kept is timed too.
//   sceneva-bench-loginwindow [--rounds N]
// Prints min, median and max of each time and of the ratios pair by pair, and whether the target
// (median opening under 150 ms) is met. Always exits 0 once it has run.

#include "../support/DroppedWindow.h"
#include "../support/Figures.h"
#include "../support/Photo.h"

#include "artwork/LoginSceneSource.h"
#include "ui/LoginWindowPreview.h"
#include "ui/MainWin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr QSize kPicture(6000, 4000);
constexpr QSize kScreen(2880, 1800);
constexpr int kDefaultRounds = 15;
constexpr double kTargetMs = 150;

// Shows the window and lets it paint; the time it took in seconds.
template <typename Open>
double timedOpen(Open open)
{
    QElapsedTimer timer;
    timer.start();
    QWidget* window = open();
    window->repaint();
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e9;
}

double openMockup(MainWin& main, bool fresh)
{
    if (fresh)
        LoginSceneSource::forgetFittedPictures();
    const double seconds = timedOpen([&main] {
        main.PreviewLoginWindowMenu_Action();
        return static_cast<QWidget*>(LoginWindowPreview::openWindow());
    });
    delete LoginWindowPreview::openWindow();
    return seconds;
}

double openAnchor(const QString& picture, QSize size)
{
    QLabel* label = nullptr;
    const double seconds = timedOpen([&] {
        QImageReader reader(picture);
        reader.setScaledSize(size);
        label = new QLabel;
        label->setPixmap(QPixmap::fromImage(reader.read()));
        label->show();
        return label;
    });
    delete label;
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = roundsOption(argc, argv, kDefaultRounds);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("photo.jpg"));
    if (!writePhotoJpeg(picture, kPicture, "bench-loginwindow"))
        return 0;
    DroppedWindow world(QStringLiteral("10.8"), kScreen, picture);
    MainWin* main = world.window();
    if (!main) {
        std::fprintf(stderr, "bench-loginwindow: the window did not open or refused the picture\n");
        return 0;
    }
    main->PreviewLoginWindowMenu_Action();
    const QSize shown = LoginWindowPreview::openWindow()->shownMockup().size();
    delete LoginWindowPreview::openWindow();
    std::printf("target %dx%d, shown at %dx%d on this screen\n", kScreen.width(), kScreen.height(), shown.width(),
                shown.height());

    std::vector<double> fresh, anchor, ratios, kept;
    for (int round = 0; round < rounds; ++round) {
        const auto [ours, theirs] =
            inTurn(round % 2 == 0, [&] { return openMockup(*main, true); }, [&] { return openAnchor(picture, shown); });
        fresh.push_back(ours);
        anchor.push_back(theirs);
        ratios.push_back(ours / theirs);
        kept.push_back(openMockup(*main, false));
    }
    std::printf("\n%-44s %8s %8s %8s\n", "ms", "min", "median", "max");
    printSpreadRow("mock-up window, after a drop (nothing fitted)", 44, fresh, 1000, 1);
    printSpreadRow("mock-up window, reopened (fitted picture kept)", 44, kept, 1000, 1);
    printSpreadRow("bare window with the JPEG, Qt reader scaled", 44, anchor, 1000, 1);
    std::printf("\n%-44s %8s %8s %8s\n", "ratio, pair by pair", "min", "median", "max");
    printSpreadRow("mock-up after a drop / bare window", 44, ratios, 1, 2);
    std::printf("\n%d rounds; target: opening after a drop, median < %.0f ms: %s\n", rounds, kTargetMs,
                median(fresh) * 1000 < kTargetMs ? "met" : "MISSED");
    return 0;
}
