// Picture benchmark (run by hand, not a test): the drop previews, the logo reduction and the
// screen fitting, each as its own process, against vipsthumbnail / vips and ImageMagick's
// convert doing the same work on the same files, interleaved, alternating who goes first.
//   sceneva-bench-pictures [--rounds N]
// Prints the median time of each, the ratios pair by pair (min, median, max), the peak memory
// of each, how much slower a first drop right after the open sequence is than a later one (a JPEG,
// and a screen-sized PNG), and whether each target is met. Always exits 0 once it has run.

#include "../support/ChildRun.h"
#include "../support/Figures.h"
#include "../support/Photo.h"
#include "../support/VipsFitting.h"
#include "artwork/ScreenFitting.h"
#include "platform/FileHandle.h"
#include "platform/HostPlatform.h"
#include "platform/Picture.h"
#include "platform/PictureCodec.h"
#include "platform/PictureModule.h"
#include "artwork/PictureIntake.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr QSize kJpegSize(6000, 4000);
constexpr QSize kPngSize(4000, 4000);
// The first PNG drop is timed on a picture of a screen's size: the 16-megapixel one takes most of
// a second, whose noise would hide the few tens of milliseconds looked for.
constexpr QSize kFirstDropPngSize(1440, 900);
constexpr QSize kScreen(2880, 1800);
constexpr int kDefaultRounds = 5;
constexpr int kFirstDropLateMs = 20;

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    double jobSeconds = 0; // ours only: the job inside the process, as a drop in the running program
    double loadSeconds = 0; // ours, first drop only: how long the picture module's load took
    double shownSeconds = 0; // ours, previews only: until the preview was drawn, before it is written
};

// Where a child of ours leaves the time its job took, without the process start-up.
std::string jobTimeFile()
{
    return QDir::tempPath().toStdString() + "/sceneva-bench-pictures-" + std::to_string(::getpid());
}

using Command = std::vector<std::string>;

Measure run(const Command& argv)
{
    const ChildRun child = runChild(argv);
    if (!child.succeeded)
        std::fprintf(stderr, "bench-pictures: command failed: %s ...\n", argv.front().c_str());
    return {child.seconds, child.peakKiB};
}

// Several processes doing one job count together: their times add, the peak is the highest.
Measure runAll(const std::vector<Command>& commands)
{
    Measure total;
    for (const Command& command : commands) {
        const Measure one = run(command);
        total.seconds += one.seconds;
        total.peakKiB = std::max(total.peakKiB, one.peakKiB);
    }
    return total;
}

FileHandle handle(const std::string& path)
{
    return FileHandle(std::filesystem::path(path));
}

using Clock = std::chrono::steady_clock;

int job(const std::string& job, const std::string& in, const std::string& out, Clock::time_point& shown);

// When the first drop's load of the picture module ended, on the loader's thread.
std::atomic<Clock::rep> loadEnded{0};

// The child side: one job of the program, timed from inside, then exit. The picture module is
// loaded from the build's bundle and warmed up before the clock starts, as it is in a program
// that has been running for a moment; only "first-drop" starts the load as the open sequence's
// end does and drops at once, as a drop that comes that early does: the drop reads its file
// while the module loads, and waits for the module where it needs it.
int child(const std::string& name, const std::string& in, const std::string& out)
{
    HostOptions options;
    options.executable = SCENEVA_EXECUTABLE;
    const HostPlatform platform(options);
    const bool firstDrop = name == "first-drop";
    if (!firstDrop) {
        // Asked for here, the module skips its own warm-up, as it does for a drop that waits.
        const PictureCodec* codec = PictureModule::codec();
        if (!codec)
            return 1;
        codec->warmUp();
    }
    const auto start = Clock::now();
    QFuture<bool> loading;
    if (firstDrop) {
        PictureModule::startLoading();
        loading = PictureModule::loaded().then(QtFuture::Launch::Sync, [](bool ready) {
            loadEnded = Clock::now().time_since_epoch().count();
            return ready;
        });
    }
    Clock::time_point shown = start;
    const int status = job(firstDrop ? "preview" : name, in, out, shown);
    const auto end = Clock::now();
    if (firstDrop && !loading.result())
        return 1;
    const Clock::time_point loaded{Clock::duration(loadEnded.load())};
    if (const char* file = std::getenv("SCENEVA_BENCH_JOB_TIME")) {
        if (FILE* f = std::fopen(file, "w")) {
            std::fprintf(f, "%.6f %.6f %.6f\n", std::chrono::duration<double>(end - start).count(),
                         firstDrop ? std::chrono::duration<double>(loaded - start).count() : 0.0,
                         std::chrono::duration<double>(shown - start).count());
            std::fclose(f);
        }
    }
    return status;
}

int job(const std::string& job, const std::string& in, const std::string& out, Clock::time_point& shown)
{
    if (job == "preview") {
        const Picture preview = PictureIntake::imagePreview(handle(in));
        shown = Clock::now();
        return preview && savePng(*preview, handle(out)) ? 0 : 1;
    }
    if (job == "logo") {
        const auto logo = PictureIntake::newLogo(handle(in)).logo;
        return logo && savePng(*logo->logo, handle(out)) ? 0 : 1;
    }
    const QImage fitted = ScreenFitting::fitted(handle(in), kScreen);
    if (fitted.isNull())
        return 1;
    return (job == "fit-png" ? savePng(fitted, handle(out)) : saveJpeg(fitted, handle(out))) ? 0 : 1;
}

struct Pair {
    std::string name;
    std::string anchor;
    std::function<Measure()> ours;
    std::function<Measure()> theirs;
    double target; // highest acceptable ratio ours / theirs
    bool inProcess = false; // the target is on our job alone, as a drop into the running program
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--child") {
        QCoreApplication application(argc, argv);
        return child(argv[2], argv[3], argv[4]);
    }
    int rounds = kDefaultRounds;
    if (argc == 3 && std::string(argv[1]) == "--rounds")
        rounds = std::max(1, std::atoi(argv[2]));
    QCoreApplication application(argc, argv);
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const std::string timeFile = jobTimeFile();
    ::setenv("SCENEVA_BENCH_JOB_TIME", timeFile.c_str(), 1);
    const auto ours = [timeFile](const Command& command) {
        Measure measure = run(command);
        if (FILE* f = std::fopen(timeFile.c_str(), "r")) {
            if (std::fscanf(f, "%lf %lf %lf", &measure.jobSeconds, &measure.loadSeconds, &measure.shownSeconds) != 3)
                measure.jobSeconds = measure.shownSeconds = measure.seconds;
            std::fclose(f);
        }
        return measure;
    };
    const std::string vipsthumbnail = QStandardPaths::findExecutable("vipsthumbnail").toStdString();
    const std::string vips = QStandardPaths::findExecutable("vips").toStdString();
    const std::string convert = QStandardPaths::findExecutable("convert").toStdString();
    if (vipsthumbnail.empty() || vips.empty() || convert.empty()) {
        std::fprintf(stderr, "bench-pictures: needs vipsthumbnail, vips (libvips-tools) and convert (imagemagick)\n");
        return 0;
    }
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString() + "/";
    const std::string jpeg = d + "photo.jpg";
    const std::string png = d + "alpha.png";
    std::printf("Making a %dx%d JPEG and a %dx%d PNG with alpha ...\n", kJpegSize.width(), kJpegSize.height(),
                kPngSize.width(), kPngSize.height());
    const std::string screenPng = d + "screen.png";
    if (!photo(kJpegSize, false).save(QString::fromStdString(jpeg), "jpeg", 90)
        || !photo(kPngSize, true).save(QString::fromStdString(png), "png")
        || !photo(kFirstDropPngSize, false).save(QString::fromStdString(screenPng), "png")) {
        std::fprintf(stderr, "bench-pictures: cannot write the inputs\n");
        return 0;
    }
    const QRect band = ScreenFitting::band(kJpegSize, kScreen);
    const std::string cropGeometry = std::to_string(band.width()) + "x" + std::to_string(band.height()) + "+0+"
                                     + std::to_string(band.y());
    const std::string screen = std::to_string(kScreen.width()) + "x" + std::to_string(kScreen.height()) + "!";

    std::vector<Pair> pairs;
    for (const auto& [label, input] : {std::pair{std::string("JPEG"), jpeg}, std::pair{std::string("PNG"), png}}) {
        const std::string in = input;
        pairs.push_back({"preview " + label, "vipsthumbnail",
                         [=] { return ours({self, "--child", "preview", in, d + "ours.png"}); },
                         [=] { return run({vipsthumbnail, in, "-s", "256x256", "-o", d + "vips-%s.png"}); },
                         label == "JPEG" ? 0.6 : 0.9, label == "JPEG"});
        pairs.push_back({"preview " + label, "convert",
                         [=] { return ours({self, "--child", "preview", in, d + "ours.png"}); },
                         [=] { return run({convert, in, "-resize", "256x256", d + "magick.png"}); }, 0.3});
    }
    pairs.push_back({"logo PNG", "vipsthumbnail", [=] { return ours({self, "--child", "logo", png, d + "logo.png"}); },
                     [=] { return run({vipsthumbnail, png, "-s", "90x90", "-o", d + "vips-logo-%s.png"}); }, 0});
    pairs.push_back({"logo PNG", "convert", [=] { return ours({self, "--child", "logo", png, d + "logo.png"}); },
                     [=] { return run({convert, png, "-resize", "90x90", d + "magick-logo.png"}); }, 0});
    for (const std::string format : {"png", "jpeg"}) {
        const std::string ext = format == "png" ? ".png" : ".jpg";
        const VipsFitting vipsFit = vipsFitting(vips, jpeg, kJpegSize, kScreen, d + "band.v", d + "vips-fit" + ext);
        pairs.push_back({"fit JPEG as " + format, "vips",
                         [=] { return ours({self, "--child", "fit-" + format, jpeg, d + "fit" + ext}); },
                         [=] { return runAll({vipsFit.crop, vipsFit.resize}); }, 1.2});
        pairs.push_back({"fit JPEG as " + format, "convert",
                         [=] { return ours({self, "--child", "fit-" + format, jpeg, d + "fit" + ext}); },
                         [=] {
                             return run({convert, jpeg, "-crop", cropGeometry, "+repage", "-resize", screen,
                                         d + "magick-fit" + ext});
                         },
                         0});
    }

    struct Samples {
        std::vector<double> ratios, ours, theirs, jobRatios;
        long oursPeak = 0, theirsPeak = 0;
    };
    std::vector<Samples> samples(pairs.size());
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d of %d\n", round + 1, rounds);
        std::fflush(stdout);
        for (size_t i = 0; i < pairs.size(); ++i) {
            const auto [ours, theirs] = inTurn((round + i) % 2 == 0, pairs[i].ours, pairs[i].theirs);
            samples[i].ratios.push_back(ours.seconds / theirs.seconds);
            samples[i].jobRatios.push_back(ours.jobSeconds / theirs.seconds);
            samples[i].ours.push_back(ours.seconds);
            samples[i].theirs.push_back(theirs.seconds);
            samples[i].oursPeak = std::max(samples[i].oursPeak, ours.peakKiB);
            samples[i].theirsPeak = std::max(samples[i].theirsPeak, theirs.peakKiB);
        }
    }

    std::printf("\nRatios are ours / theirs, whole processes each; \"in-process\" times our job alone, as a drop\n"
                "into the running program costs, module loaded (the anchors still pay their start-up). Targets use\n"
                "whole processes unless they say in-process.\n");
    std::printf("\n%-20s %-14s %9s %9s   %-26s %-26s %8s %9s  %s\n", "job", "against", "ours ms", "their ms",
                "ratio min / median / max", "in-process min/med/max", "our MiB", "their MiB", "target");
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Samples& s = samples[i];
        const auto [low, high] = std::minmax_element(s.ratios.begin(), s.ratios.end());
        const double mid = median(s.ratios);
        const double targetMedian = pairs[i].inProcess ? median(s.jobRatios) : mid;
        std::string target = "-";
        if (pairs[i].target > 0)
            target = "<= " + std::to_string(pairs[i].target).substr(0, 3) + (pairs[i].inProcess ? " in-process" : "")
                     + (targetMedian <= pairs[i].target ? " met" : " MISSED");
        const auto [jobLow, jobHigh] = std::minmax_element(s.jobRatios.begin(), s.jobRatios.end());
        std::printf("%-20s %-14s %9.0f %9.0f   %6.2f / %6.2f / %6.2f     %6.2f / %6.2f / %6.2f     %8.1f %9.1f  %s\n",
                    pairs[i].name.c_str(), pairs[i].anchor.c_str(), median(s.ours) * 1000, median(s.theirs) * 1000, *low,
                    mid, *high, *jobLow, median(s.jobRatios), *jobHigh, s.oursPeak / 1024.0, s.theirsPeak / 1024.0,
                    target.c_str());
    }
    // The first drop right after the open sequence against a later one, both in-process: the
    // difference is what is left of the module's load when the drop comes. A plain JPEG or PNG is
    // decoded while the module loads, and only its drawing waits for it. Each is timed until its
    // preview is drawn, as a drop shows it; with the child's writing it to a file, which a drop
    // never does, the difference is printed apart.
    const std::string pngLabel = "PNG (" + std::to_string(kFirstDropPngSize.width()) + "x"
                                 + std::to_string(kFirstDropPngSize.height()) + ")";
    for (const auto& [label, input] : {std::pair{std::string("JPEG"), jpeg}, std::pair{pngLabel, screenPng}}) {
        std::vector<double> firstDropLater, withWrite, moduleLoad;
        for (int round = 0; round < rounds; ++round) {
            const auto first = [&] { return ours({self, "--child", "first-drop", input, d + "first.png"}); };
            const auto later = [&] { return ours({self, "--child", "preview", input, d + "later.png"}); };
            const auto [a, b] = inTurn(round % 2 == 0, first, later);
            firstDropLater.push_back((a.shownSeconds - b.shownSeconds) * 1000);
            withWrite.push_back((a.jobSeconds - b.jobSeconds) * 1000);
            moduleLoad.push_back(a.loadSeconds * 1000);
        }
        const Spread late = spread(firstDropLater);
        std::printf("\nfirst %s preview drop right after the open sequence, minus a later drop (ms): "
                    "%.1f / %.1f / %.1f (min / median / max); target <= %d ms: %s\n",
                    label.c_str(), late.min, late.median, late.max, kFirstDropLateMs,
                    late.median <= kFirstDropLateMs ? "met" : "MISSED");
        const Spread written = spread(withWrite);
        std::printf("  the same with each preview then written to a PNG file (ms): %.1f / %.1f / %.1f\n", written.min,
                    written.median, written.max);
        // Most of the load is the dynamic loader mapping the picture libraries.
        const Spread load = spread(moduleLoad);
        std::printf("  the picture module's load, from the drop (ms): %.1f / %.1f / %.1f\n", load.min, load.median,
                    load.max);
    }

    const double previewPeak = samples[0].oursPeak / 1024.0;
    std::printf("\npreview peak memory for the %.0f-megapixel JPEG: %.1f MiB (target < 64 MiB: %s)\n",
                kJpegSize.width() * kJpegSize.height() / 1e6, previewPeak, previewPeak < 64 ? "met" : "MISSED");
    std::remove(timeFile.c_str());
    return 0;
}
