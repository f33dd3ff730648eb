// Art-file benchmark (run by hand, not a test): times BalloonHelp's unpack and repack against
// tar -xf and tar -cf on the same entries, at 2,000 entries (40 MiB) and 20,000 entries
// (400 MiB), and records the tool's peak memory. tar extracts without restoring owners or modes,
// so both do the same work. Within each round the tool and tar alternate which goes first, and
// the ratio is taken pair by pair, so a noisy neighbour hits both sides of a pair alike.
// Targets: at most 1.1 times tar's time; peak memory under the largest entry plus 16 MiB.
//   artfile-bench [--rounds N] [--dir PARENT] [--sizes small|large|both]
// Prints each target as met or MISSED. Exit status 0 whatever the figures; 1 if a repack is not
// byte-identical (a fault, not a missed target); 2 on a setup failure.

#include "ArtFileReader.h"
#include "ArtFileSource.h"

#include "../support/ChildRun.h"
#include "../support/Figures.h"
#include "../support/SpawnClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
struct Size {
    int entries;
    std::uint64_t totalBytes;
    int defaultRounds;
};
constexpr Size kSmall{2000, 40ull << 20, 9};
constexpr Size kLarge{20000, 400ull << 20, 5};
constexpr std::uint64_t kLargestEntry = 4ull << 20;
constexpr double kMaxTimeRatio = 1.1;
constexpr std::uint64_t kMemoryAllowance = 16ull << 20;
constexpr std::uint64_t kSeed = 0x5CE4E0A47F11E5ull;
constexpr std::size_t kWriteChunk = 64 * 1024;

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "artfile-bench: %s\n", message.c_str());
    std::exit(2);
}

// The bench keeps its own memory small, since a forked child starts out sharing it.
ChildRun run(const std::vector<std::string>& argv)
{
    const ChildRun child = runChild(argv);
    if (!child.succeeded) {
        std::string command;
        for (const std::string& arg : argv)
            command += arg + " ";
        fail("command failed: " + command);
    }
    return child;
}

std::vector<std::uint64_t> entrySizes(std::mt19937_64& random, const Size& size)
{
    // Log-uniform sizes from a few bytes to a few hundred KiB, like icons next to larger
    // pictures; a handful are empty; one is the largest on purpose.
    std::uniform_real_distribution<double> exponent(0.0, std::log(200000.0));
    std::vector<double> weights(std::size_t(size.entries - 1));
    for (double& weight : weights)
        weight = std::exp(exponent(random));
    double sum = 0;
    for (double weight : weights)
        sum += weight;
    std::vector<std::uint64_t> sizes;
    const double rest = double(size.totalBytes - kLargestEntry);
    std::uint64_t used = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const std::uint64_t size = i % 400 == 7 ? 0 : std::uint64_t(weights[i] / sum * rest);
        sizes.push_back(std::min<std::uint64_t>(size, kLargestEntry - 1));
        used += sizes.back();
    }
    sizes.front() += size.totalBytes - kLargestEntry - used;
    sizes.push_back(kLargestEntry);
    return sizes;
}

void writeEntries(const fs::path& folder, const Size& size, std::string& largestName)
{
    std::mt19937_64 random(kSeed);
    const std::vector<std::uint64_t> sizes = entrySizes(random, size);
    fs::create_directories(folder);
    std::vector<char> chunk(kWriteChunk);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        char name[64];
        std::snprintf(name, sizeof name, i + 1 == sizes.size() ? "largest %05zu.png" : "entry-%05zu.%s", i,
                      i % 3 == 0 ? "png" : i % 3 == 1 ? "tiff" : "plist");
        if (i + 1 == sizes.size())
            largestName = name;
        std::ofstream out(folder / name, std::ios::binary);
        for (std::uint64_t left = sizes[i]; left > 0;) {
            const std::size_t piece = std::size_t(std::min<std::uint64_t>(left, chunk.size()));
            for (std::size_t j = 0; j < piece; j += 8) {
                const std::uint64_t word = random();
                std::memcpy(chunk.data() + j, &word, std::min<std::size_t>(8, piece - j));
            }
            out.write(chunk.data(), std::streamsize(piece));
            left -= piece;
        }
        if (!out)
            fail("cannot write " + (folder / name).string());
    }
}

bool sameBytes(const fs::path& a, const fs::path& b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::vector<char> bx(kWriteChunk), by(kWriteChunk);
    while (x && y) {
        x.read(bx.data(), std::streamsize(bx.size()));
        y.read(by.data(), std::streamsize(by.size()));
        if (x.gcount() != y.gcount() || std::memcmp(bx.data(), by.data(), std::size_t(x.gcount())) != 0)
            return false;
    }
    return x.eof() && y.eof();
}

double mib(double bytes) { return bytes / double(1 << 20); }

// The times of a and b, round by round, and a's time over b's within each round.
struct Pair {
    std::vector<double> ratios, first, second;
    void add(const ChildRun& a, const ChildRun& b)
    {
        ratios.push_back(a.seconds / b.seconds);
        first.push_back(a.seconds);
        second.push_back(b.seconds);
    }
};

void printRow(const char* what, const Pair& pair)
{
    const Spread r = spread(pair.ratios);
    const bool met = r.median <= kMaxTimeRatio;
    std::printf("  %-24s %9.1f ms %9.1f ms   %5.2f %5.2f %5.2f   <= %.2f %s\n", what, spread(pair.first).median * 1e3,
                spread(pair.second).median * 1e3, r.min, r.median, r.max, kMaxTimeRatio, met ? "met" : "MISSED");
}

// Returns false if a repack was not byte-identical.
bool benchmark(const fs::path& parent, const std::string& tool, const Size& size, int rounds)
{
    // Everything this size writes stays in its own folder, removed whole at the end.
    const fs::path work = parent / std::to_string(size.entries);
    fs::create_directory(work);
    const fs::path entries = work / "entries";
    const fs::path artFile = work / "SArtFile.bin";
    const fs::path tarFile = work / "entries.tar";

    std::string largestName;
    writeEntries(entries, size, largestName);
    run({tool, "-e", entries.string(), artFile.string()});
    run({"tar", "-cf", tarFile.string(), "-C", entries.string(), "."});

    // Read the table back through the library: the figures below describe what was packed.
    ArtFileSource source;
    ArtFileReader reader;
    if (!source.open(artFile.string()).ok() || !reader.open(source).ok())
        fail("the tool wrote an art file its own reader rejects");
    std::uint64_t total = 0, largest = 0;
    for (const ArtEntry& entry : reader.entries()) {
        total += entry.length;
        largest = std::max(largest, entry.length);
    }

    Pair unpack, repack;
    long toolPeak = 0, tarPeak = 0;
    bool identical = true;
    const fs::path toolOut = work / "tool-out", tarOut = work / "tar-out";
    const fs::path toolArt = work / "repacked.bin", tarArt = work / "repacked.tar";
    for (int round = 0; round < rounds; ++round) {
        fs::remove_all(toolOut);
        fs::remove_all(tarOut);
        fs::remove(toolArt);
        fs::remove(tarArt);
        fs::create_directory(tarOut);

        const bool toolFirst = round % 2 == 0;
        auto toolUnpack = [&] { return run({tool, "-d", artFile.string(), toolOut.string()}); };
        auto tarExtract = [&] {
            return run({"tar", "--no-same-owner", "--no-same-permissions", "-xf", tarFile.string(), "-C",
                        tarOut.string()});
        };
        auto toolRepack = [&] { return run({tool, "-e", toolOut.string(), toolArt.string()}); };
        auto tarCreate = [&] { return run({"tar", "-cf", tarArt.string(), "-C", tarOut.string(), "."}); };

        const auto timePair = [&](Pair& pair, auto&& ours, auto&& theirs) {
            const auto [t, a] = inTurn(toolFirst, ours, theirs);
            pair.add(t, a);
            toolPeak = std::max(toolPeak, t.peakKiB);
            tarPeak = std::max(tarPeak, a.peakKiB);
        };
        timePair(unpack, toolUnpack, tarExtract);
        timePair(repack, toolRepack, tarCreate);
        identical = identical && sameBytes(artFile, toolArt);
    }
    fs::remove_all(work);

    const double memoryLimit = double(largest + kMemoryAllowance);
    const double peakBytes = double(toolPeak) * 1024;
    const bool memoryOk = peakBytes < memoryLimit;

    std::printf("\n%zu entries, %.1f MiB, largest entry \"%s\" %.1f MiB; %d rounds, order alternating, warm page "
                "cache\n",
                reader.entries().size(), mib(double(total)), largestName.c_str(), mib(double(largest)), rounds);
    std::printf("  %-24s %12s %12s   %17s   %s\n", "", "BalloonHelp", "tar", "ratio min med max", "target (median)");
    printRow("unpack (-d / tar -xf)", unpack);
    printRow("repack (-e / tar -cf)", repack);
    std::printf("  peak memory: BalloonHelp %.1f MiB (target < %.1f MiB = largest entry + 16 MiB) %s; tar %.1f MiB\n",
                mib(peakBytes), mib(memoryLimit), memoryOk ? "met" : "MISSED", mib(double(tarPeak) * 1024));
    std::printf("  repack byte-identical to the original: %s\n", identical ? "yes" : "NO");
    return identical;
}
}

int main(int argc, char** argv)
{
    int rounds = 0;
    fs::path parent = fs::temp_directory_path();
    std::vector<Size> sizes{kSmall, kLarge};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            parent = argv[++i];
        else if (arg == "--sizes" && i + 1 < argc) {
            const std::string which = argv[++i];
            sizes = which == "small" ? std::vector<Size>{kSmall} : which == "large" ? std::vector<Size>{kLarge} : sizes;
        } else {
            std::fprintf(stderr, "usage: artfile-bench [--rounds N] [--dir PARENT] [--sizes small|large|both]\n");
            return 2;
        }
    }
    const std::string tool = ARTFILE_BENCH_TOOL;

    std::string pattern = (parent / "artfile-bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        fail("cannot make a working folder in " + parent.string());
    const fs::path work = pattern;

    std::printf("art-file benchmark: BalloonHelp against tar (extracting with --no-same-owner "
                "--no-same-permissions); the machine may be shared, so look at the spread\n");
    bool identical = true;
    for (const Size& size : sizes)
        identical = benchmark(work, tool, size, rounds > 0 ? rounds : size.defaultRounds) && identical;
    std::printf("\nlauncher peak memory %.1f MiB\n", mib(double(ownPeakKiB()) * 1024));
    fs::remove_all(work);
    return identical ? 0 : 1;
}
