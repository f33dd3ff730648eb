// Art-file benchmark (run by hand, not a test): times BalloonHelp's unpack and repack of a
// 2,000-entry, 40 MiB art file against tar -xf and tar -cf on the same entries, and records the
// tool's peak memory. Targets: at most 1.2 times tar's time; peak memory under the largest
// entry plus 16 MiB.
//   artfile-bench [--rounds N] [--dir PARENT]
// Exit status 0 when both targets are met, 1 when one is missed, 2 on a setup failure.

#include "ArtFileReader.h"
#include "ArtFileSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr int kEntries = 2000;
constexpr std::uint64_t kTotalBytes = 40ull << 20;
constexpr std::uint64_t kLargestEntry = 4ull << 20;
constexpr double kMaxTimeRatio = 1.2;
constexpr std::uint64_t kMemoryAllowance = 16ull << 20;
constexpr int kDefaultRounds = 9;
constexpr std::uint64_t kSeed = 0x5CE4E0A47F11E5ull;
constexpr std::size_t kWriteChunk = 64 * 1024;

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
};

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "artfile-bench: %s\n", message.c_str());
    std::exit(2);
}

// fork + exec + wait4 rather than system(): the child's own peak RSS comes back in rusage.
// The bench keeps its own memory small, since a forked child starts out sharing it.
Measure run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        ::execvp(args[0], args.data());
        std::perror(args[0]);
        ::_exit(127);
    }
    int status = 0;
    rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid)
        fail("wait4 failed");
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string command;
        for (const std::string& arg : argv)
            command += arg + " ";
        fail("command failed: " + command);
    }
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

std::vector<std::uint64_t> entrySizes(std::mt19937_64& random)
{
    // Log-uniform sizes from a few bytes to a few hundred KiB, like icons next to larger
    // pictures; a handful are empty; one is the largest on purpose.
    std::uniform_real_distribution<double> exponent(0.0, std::log(200000.0));
    std::vector<double> weights(kEntries - 1);
    for (double& weight : weights)
        weight = std::exp(exponent(random));
    double sum = 0;
    for (double weight : weights)
        sum += weight;
    std::vector<std::uint64_t> sizes;
    const double rest = double(kTotalBytes - kLargestEntry);
    std::uint64_t used = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const std::uint64_t size = i % 400 == 7 ? 0 : std::uint64_t(weights[i] / sum * rest);
        sizes.push_back(std::min<std::uint64_t>(size, kLargestEntry - 1));
        used += sizes.back();
    }
    sizes.front() += kTotalBytes - kLargestEntry - used;
    sizes.push_back(kLargestEntry);
    return sizes;
}

void writeEntries(const fs::path& folder, std::string& largestName)
{
    std::mt19937_64 random(kSeed);
    const std::vector<std::uint64_t> sizes = entrySizes(random);
    fs::create_directories(folder);
    std::vector<char> chunk(kWriteChunk);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        char name[64];
        std::snprintf(name, sizeof name, i + 1 == sizes.size() ? "largest %04zu.png" : "entry-%04zu.%s", i,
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long ownPeakKiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double mib(double bytes) { return bytes / double(1 << 20); }
}

int main(int argc, char** argv)
{
    int rounds = kDefaultRounds;
    fs::path parent = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            parent = argv[++i];
        else {
            std::fprintf(stderr, "usage: artfile-bench [--rounds N] [--dir PARENT]\n");
            return 2;
        }
    }
    const std::string tool = ARTFILE_BENCH_TOOL;

    std::string pattern = (parent / "artfile-bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        fail("cannot make a working folder in " + parent.string());
    const fs::path work = pattern;
    const fs::path entries = work / "entries";
    const fs::path artFile = work / "SArtFile.bin";
    const fs::path tarFile = work / "entries.tar";

    std::string largestName;
    writeEntries(entries, largestName);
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

    std::vector<double> toolUnpack, toolRepack, tarExtract, tarCreate;
    long toolPeak = 0, tarPeak = 0;
    bool identical = true;
    for (int round = 0; round < rounds; ++round) {
        const fs::path toolOut = work / "tool-out", tarOut = work / "tar-out";
        const fs::path toolArt = work / "repacked.bin", tarArt = work / "repacked.tar";
        fs::remove_all(toolOut);
        fs::remove_all(tarOut);
        fs::remove(toolArt);
        fs::remove(tarArt);
        fs::create_directory(tarOut);

        Measure m = run({tool, "-d", artFile.string(), toolOut.string()});
        toolUnpack.push_back(m.seconds);
        toolPeak = std::max(toolPeak, m.peakKiB);
        m = run({"tar", "-xf", tarFile.string(), "-C", tarOut.string()});
        tarExtract.push_back(m.seconds);
        tarPeak = std::max(tarPeak, m.peakKiB);
        m = run({tool, "-e", toolOut.string(), toolArt.string()});
        toolRepack.push_back(m.seconds);
        toolPeak = std::max(toolPeak, m.peakKiB);
        m = run({"tar", "-cf", tarArt.string(), "-C", tarOut.string(), "."});
        tarCreate.push_back(m.seconds);
        tarPeak = std::max(tarPeak, m.peakKiB);
        identical = identical && sameBytes(artFile, toolArt);
    }
    fs::remove_all(work);

    const double unpackRatio = median(toolUnpack) / median(tarExtract);
    const double repackRatio = median(toolRepack) / median(tarCreate);
    const double memoryLimit = double(largest + kMemoryAllowance);
    const double peakBytes = double(toolPeak) * 1024;
    const bool timeOk = unpackRatio <= kMaxTimeRatio && repackRatio <= kMaxTimeRatio;
    const bool memoryOk = peakBytes < memoryLimit;

    std::printf("art-file benchmark: %zu entries, %.1f MiB, largest entry \"%s\" %.1f MiB; median of %d rounds, "
                "warm page cache\n",
                reader.entries().size(), mib(double(total)), largestName.c_str(), mib(double(largest)), rounds);
    std::printf("  %-22s %12s %12s %8s %8s\n", "", "BalloonHelp", "tar", "ratio", "target");
    std::printf("  %-22s %9.1f ms %9.1f ms %8.2f %8s %s\n", "unpack (-d / tar -xf)", median(toolUnpack) * 1e3,
                median(tarExtract) * 1e3, unpackRatio, "<= 1.20", unpackRatio <= kMaxTimeRatio ? "ok" : "MISSED");
    std::printf("  %-22s %9.1f ms %9.1f ms %8.2f %8s %s\n", "repack (-e / tar -cf)", median(toolRepack) * 1e3,
                median(tarCreate) * 1e3, repackRatio, "<= 1.20", repackRatio <= kMaxTimeRatio ? "ok" : "MISSED");
    std::printf("  peak memory: BalloonHelp %.1f MiB (limit %.1f MiB = largest entry + 16 MiB) %s; tar %.1f MiB; "
                "this launcher %.1f MiB\n",
                mib(peakBytes), mib(memoryLimit), memoryOk ? "ok" : "MISSED", mib(double(tarPeak) * 1024),
                mib(double(ownPeakKiB()) * 1024));
    std::printf("  repack byte-identical to the original: %s\n", identical ? "yes" : "NO");
    return timeOk && memoryOk && identical ? 0 : 1;
}
