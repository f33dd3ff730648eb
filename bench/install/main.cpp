// Install benchmark (run by hand, not a test): one install of a 6000 x 4000 JPEG, written a few
// seconds before the first drop, on a fresh 10.8 demo volume at 2880 x 1800, from the click on SetButton until the job has closed, with
// every pause taking no time (the virtual scheduler), against the same run's vips crop, resize
// and JPEG save, tar -cf of the art file's entries and cp of the art file, interleaved and
// alternating who goes first.
//   sceneva-bench-install [--rounds N]
// Prints the times, where the install's work goes (the stages the program announces), the
// ratios pair by pair (min, median, max) and whether the target is met. Always exits 0 once it has run.

#include "../support/DroppedWindow.h"
#include "../support/Figures.h"
#include "../support/Photo.h"
#include "../support/VipsFitting.h"
#include "support/DrainEvents.h"
#include "support/TestPlatform.h"
#include "support/UriListDrop.h"
#include "support/VersionScenes.h"
#include "support/WindowIdle.h"

#include "platform/WorkStages.h"
#include "artwork/BuiltinPictures.h"
#include "ui/FileTypes.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"

#include <QApplication>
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
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr QSize kPicture(6000, 4000);
constexpr QSize kScreen(2880, 1800);
constexpr int kDefaultRounds = 3;
constexpr int kTarget = 50; // percent of vips + tar + cp
constexpr int kFittingTarget = 40; // percent of vips crop + resize + save
constexpr auto kSettleTime = std::chrono::milliseconds(3500); // past the install's 3 s for a settled file

// Seconds a command line takes; negative when it failed. QProcess starts it without copying
// this process's page tables, which hold the window and big pictures; runChild's fork would
// add that copy to every anchor's time. Memory is not measured here.
double run(const std::vector<std::string>& argv)
{
    QStringList arguments;
    for (auto arg = argv.begin() + 1; arg != argv.end(); ++arg)
        arguments << QString::fromStdString(*arg);
    QElapsedTimer timer;
    timer.start();
    const int status = QProcess::execute(QString::fromStdString(argv.front()), arguments);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (status != 0) {
        std::fprintf(stderr, "bench-install: %s failed\n", argv.front().c_str());
        return -1;
    }
    return seconds;
}

const std::array kStages{WorkStages::Check, WorkStages::Fitting, WorkStages::Encode,
                         WorkStages::Repack,  WorkStages::Step,    WorkStages::Preview};

// Where one install's time went: each stage's total, summed over its runs (10.8 encodes two
// entries), as the program announces them.
struct Install {
    double seconds = -1; // the click until the job has closed; pauses take no time
    std::map<std::string, double, std::less<>> stages;

    double stage(std::string_view name) const
    {
        const auto found = stages.find(name);
        return found == stages.end() ? 0 : found->second;
    }
};

// Times the program's announced stages with the steady clock while it is in scope.
class StageClock {
public:
    explicit StageClock(Install& into)
    {
        WorkStages::setHook([&into, this](std::string_view stage, WorkStages::Edge edge) {
            const auto now = std::chrono::steady_clock::now();
            if (edge == WorkStages::Edge::Begin) {
                m_started[std::string(stage)] = now;
                return;
            }
            const auto started = m_started.find(stage);
            if (started != m_started.end())
                into.stages[std::string(stage)] += std::chrono::duration<double>(now - started->second).count();
        });
    }
    ~StageClock() { WorkStages::setHook({}); }

private:
    std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> m_started;
};

// One install on a fresh volume through the real window and launcher.
Install install(const QString& picture)
{
    Install result;
    DroppedWindow world(QStringLiteral("10.8"), kScreen, picture);
    if (MainWin* window = world.window()) {
        Install timed;
        const StageClock clock(timed);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(window->SetButton(), Qt::LeftButton);
        const bool ended = waitUntilIdle(window, 120000);
        timed.seconds = timer.nsecsElapsed() / 1e9;
        const bool announced = std::all_of(kStages.begin(), kStages.end(),
                                           [&timed](std::string_view stage) { return timed.stages.contains(stage); });
        if (ended && world.platform().dialogs.messages.isEmpty() && announced)
            result = timed;
        else if (!announced)
            std::fprintf(stderr, "bench-install: a stage of the install was never announced\n");
        else
            std::fprintf(stderr, "bench-install: the install did not end cleanly: %s\n",
                         qPrintable(world.platform().dialogs.messages.join(u'|')));
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rounds = roundsOption(argc, argv, kDefaultRounds);
    const std::string vips = QStandardPaths::findExecutable(QStringLiteral("vips")).toStdString();
    const std::string tar = QStandardPaths::findExecutable(QStringLiteral("tar")).toStdString();
    const std::string cp = QStandardPaths::findExecutable(QStringLiteral("cp")).toStdString();
    if (vips.empty() || tar.empty() || cp.empty()) {
        std::fprintf(stderr, "bench-install: needs vips (libvips-tools), tar and cp\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("photo.jpg"));
    if (!writePhotoJpeg(picture, kPicture, "bench-install"))
        return 0;
    // A photo is dropped as it sits on a disk, written well before its drop: the install then
    // trusts its unchanged stamp instead of reading it again. A file written within seconds of
    // its drop is read again, which the check row would show.
    const auto settled = std::chrono::steady_clock::now() + kSettleTime;
    const QString artFile = pristine(QStringLiteral("10.8")).systemPath(kArtFile);
    const Unpacked entries(artFile);
    if (!entries.isValid()) {
        std::fprintf(stderr, "bench-install: cannot unpack the demo volume's art file\n");
        return 0;
    }
    const auto inDir = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)).toStdString(); };
    const VipsFitting vipsFit =
        vipsFitting(vips, picture.toStdString(), kPicture, kScreen, inDir("band.v"), inDir("vips.jpg"));
    const auto anchors = [&] {
        const double crop = run(vipsFit.crop);
        const double resize = run(vipsFit.resize);
        const double archive = run({tar, "-cf", inDir("entries.tar"), "-C", entries.path(QString()).toStdString(), "."});
        const double copy = run({cp, "-f", artFile.toStdString(), inDir("copy")});
        return std::vector<double>{crop + resize, archive, copy};
    };

    // Rows of figures, each with one value a round: the install and its stages, the anchors,
    // and the ratios pair by pair.
    struct Row {
        const char* name;
        std::vector<double> values;
    };
    std::vector<Row> times{{"install, click to closed (no pauses)", {}},
                           {"  check: the dropped picture's preview", {}},
                           {"  fitting: decode, crop, scale", {}},
                           {"  JPEG encode (both entries)", {}},
                           {"  repack by the art-file tool", {}},
                           {"  move: launcher and mv", {}},
                           {"  preview: copy, unpack, draw", {}},
                           {"  the rest: status, staging, events", {}},
                           {"vips crop + resize + JPEG save", {}},
                           {"tar -cf of the art file's entries", {}},
                           {"cp of the art file", {}}};
    std::vector<Row> ratios{{"install / (vips + tar + cp)", {}},
                            {"fitting + encode / vips", {}},
                            {"repack / tar -cf", {}},
                            {"move / cp", {}}};
    std::this_thread::sleep_until(settled);
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d of %d\n", round + 1, rounds);
        std::fflush(stdout);
        const auto [ours, theirs] = inTurn(round % 2 == 0, [&] { return install(picture); }, anchors);
        if (ours.seconds < 0 || std::any_of(theirs.begin(), theirs.end(), [](double s) { return s < 0; }))
            continue;
        const double check = ours.stage(WorkStages::Check);
        const double fitting = ours.stage(WorkStages::Fitting);
        const double encode = ours.stage(WorkStages::Encode);
        const double repack = ours.stage(WorkStages::Repack);
        const double move = ours.stage(WorkStages::Step);
        const double preview = ours.stage(WorkStages::Preview);
        const double rest = std::max(0.0, ours.seconds - check - fitting - encode - repack - move - preview);
        const std::vector<double> roundTimes{ours.seconds, check, fitting, encode, repack, move, preview, rest,
                                              theirs[0], theirs[1], theirs[2]};
        for (std::size_t i = 0; i < times.size(); ++i)
            times[i].values.push_back(roundTimes[i]);
        const std::vector<double> roundRatios{ours.seconds / (theirs[0] + theirs[1] + theirs[2]),
                                               (fitting + encode) / theirs[0], repack / theirs[1], move / theirs[2]};
        for (std::size_t i = 0; i < ratios.size(); ++i)
            ratios[i].values.push_back(roundRatios[i]);
    }
    if (ratios.front().values.empty()) {
        std::fprintf(stderr, "bench-install: no round completed\n");
        return 0;
    }
    std::printf("\n%-40s %8s %8s %8s\n", "ms", "min", "median", "max");
    for (const Row& row : times)
        printSpreadRow(row.name, 40, row.values, 1000, 0);
    std::printf("\n%-40s %8s %8s %8s\n", "ratio, pair by pair", "min", "median", "max");
    for (const Row& row : ratios)
        printSpreadRow(row.name, 40, row.values, 1, 2);
    const double mid = median(ratios.front().values);
    std::printf("\n%zu rounds; target: install / (vips + tar + cp) median <= %.2f: %s\n",
                ratios.front().values.size(), kTarget / 100.0, mid * 100 <= kTarget ? "met" : "MISSED");
    const double fitting = median(ratios.at(1).values);
    std::printf("target: fitting + encode / vips median <= %.2f: %s\n", kFittingTarget / 100.0,
                fitting * 100 <= kFittingTarget ? "met" : "MISSED");
    return 0;
}
