// Starts on a volume from another machine, which may hold anything, and on homes that are odd:
// the program gives a clear message or starts normally, never hangs, never follows a link out of
// the volume, never writes outside the home, and keeps its backups whole, plain files.

#include "support/DemoVolume.h"
#include "support/DrainEvents.h"
#include "support/Processes.h"
#include "support/TestBundle.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"
#include "support/VersionScenes.h"
#include "support/WindowIdle.h"

#include "app/Startup.h"
#include "platform/HomeLock.h"
#include "artwork/BuiltinPictures.h"
#include "ui/MainWin.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kStartLimitMs = 20000;

const QString kQuit = QStringLiteral("<quit>");

QString startupFailure(const QString& problem)
{
    return problem + QStringLiteral("\n\nSceneva must quit now!");
}

// Names that are not valid UTF-8, and the look-alike a lossy decoding would turn them into.
std::string badName(const std::string& stem)
{
    return stem + "\xff";
}
std::string lookAlikeName(const std::string& stem)
{
    return stem + "\xef\xbf\xbd";
}

// Every item below folder with its type, mode and a digest of its content: what must not change.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> items;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        std::string what = std::to_string(info.st_mode);
        if (S_ISREG(info.st_mode) && info.st_size < (64 << 20))
            what += ' ' + QCryptographicHash::hash(QByteArray::fromStdString(bytesOf(it->path())),
                                                   QCryptographicHash::Sha1)
                              .toHex()
                              .toStdString();
        else if (S_ISLNK(info.st_mode))
            what += ' ' + fs::read_symlink(it->path()).native();
        items[it->path().lexically_relative(folder).native()] = what;
    }
    return items;
}

// One in-process start of the program on the test platform; the window goes before the platform.
class Start {
public:
    Start(const fs::path& root, const fs::path& home)
    {
        HostOptions options = TestPlatform::optionsFor({}, {});
        options.root = root;
        options.home = home;
        BuiltinPictures::resetForTesting();
        m_test = std::make_unique<TestPlatform>(options);
    }
    ~Start()
    {
        closeMainWindows();
        m_test.reset();
    }

    // Runs the start to its end: the open sequence finished, or the program asked to quit.
    // False when it did not end within the limit.
    bool run(int limitMs = kStartLimitMs)
    {
        startProgram();
        if (MainWin* window = findMainWin()) {
            QSignalSpy finished(window, &MainWin::openSequenceFinished);
            if (!finished.wait(limitMs))
                return false;
        }
        drainEvents();
        m_window = findMainWin() != nullptr;
        return true;
    }

    // What the user saw: each message, then kQuit for each request to quit.
    QStringList events() const
    {
        QStringList seen = m_test->dialogs.messages;
        for (int i = 0; i < m_test->dialogs.quitRequests; ++i)
            seen << kQuit;
        return seen;
    }
    bool window() const { return m_window; }
    QList<QByteArray> commands() const { return m_test->runner.commands; }

private:
    std::unique_ptr<TestPlatform> m_test;
    bool m_window = false;
};

enum class Change {
    SetIdImage,
    WorldWritableLinen,
    ImageLinksToHost,
    LogoLinksToHost,
    ImageLinksInsideVolume,
    ArtFileLinksToDevZero,
    ArtFileIsFifo,
    ArtFileIsZeroDevice,
    HugeSparseArtFile,
    HugeSparseVersionFile,
    VersionFileIsFifo,
    SecondInstance,
};

fs::path pathOf(const QString& path)
{
    return path.toStdString();
}

// A shared scene seen as exact paths, with a file of the host outside the volume and the home.
class ForeignScene {
public:
    explicit ForeignScene(const QString& version)
        : m_scene(version)
    {
        m_valid = m_scene.isValid() && writeFile(m_scene.scratch(QStringLiteral("host-secret")), "host secret");
    }

    bool isValid() const { return m_valid; }
    fs::path root() const { return pathOf(m_scene.root()); }
    fs::path home() const { return pathOf(m_scene.home()); }
    fs::path scratch() const { return root().parent_path(); }
    fs::path hostSecret() const { return scratch() / "host-secret"; }
    fs::path system(const QString& relative) const { return pathOf(m_scene.system(relative)); }
    fs::path working(const std::string& relative) const
    {
        return pathOf(m_scene.working(QString::fromStdString(relative)));
    }

private:
    Scene m_scene;
    bool m_valid = false;
};

// Every backup the working folder holds must be a whole, plain file of the user running the
// program: regular, mode 0644, and the bytes the system file had before the test changed it.
void verifyBackups(const ForeignScene& scene, const std::map<std::string, std::string>& expected)
{
    std::map<std::string, fs::path> found;
    for (const char* folder : {"DefaultDesktop__Apple", "DefaultLogo__Apple"}) {
        std::error_code error;
        for (fs::directory_iterator it(scene.working(folder), error), end; !error && it != end; it.increment(error))
            found[std::string(folder) + '/' + it->path().filename().native()] = it->path();
    }
    QCOMPARE(found.size(), expected.size());
    for (const auto& [name, original] : expected) {
        QVERIFY2(found.count(name), name.c_str());
        struct stat info {};
        QCOMPARE(::lstat(found[name].c_str(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        QCOMPARE(int(info.st_mode & 07777), 0644);
        QCOMPARE(info.st_uid, ::getuid());
        QVERIFY2(bytesOf(found[name]) == original, name.c_str());
    }
}

// Runs a program with arguments given as raw bytes, which QProcess cannot pass.
pid_t spawn(const fs::path& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{program.native()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen"};
    for (char** variable = environ; *variable; ++variable) {
        if (!std::string_view(*variable).starts_with("QT_QPA_PLATFORM="))
            environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// Waits until path exists, for at most limitMs; false if it never appeared.
bool waitFor(const fs::path& path, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!fs::exists(path)) {
        if (timer.elapsed() > limitMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// A copy of the build's bundle; its art-file tool replaced by a script when one is given.
bool copyBundle(const fs::path& to, const std::string& toolScript = {})
{
    if (!copyBuiltBundle(to))
        return false;
    if (toolScript.empty())
        return true;
    std::error_code error;
    const fs::path tool = to / "Contents/Resources/BalloonHelp";
    fs::remove(tool, error);
    std::ofstream(tool) << "#!/bin/sh\n" << toolScript << '\n';
    fs::permissions(tool, fs::perms::owner_all, error);
    return !error;
}

struct Stopped {
    bool bySignal;
    int code; // the signal or the exit status
};

Stopped stop(pid_t pid, int signal)
{
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? Stopped{true, WTERMSIG(status)} : Stopped{false, WEXITSTATUS(status)};
}

// QTemporaryDir cannot remove names that are not valid UTF-8; this can.
struct RemovedAtEnd {
    fs::path folder;
    ~RemovedAtEnd()
    {
        std::error_code error;
        fs::remove_all(folder, error);
    }
};

} // namespace

Q_DECLARE_METATYPE(Change)

class ForeignVolumeTest : public QObject {
    Q_OBJECT

private slots:
    void clearMessageOrNormalStart_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("message"); // empty: a normal start
        QTest::addColumn<bool>("window");
        QTest::addColumn<bool>("laterStart"); // a normal start took the backup before the change
        QTest::addColumn<QStringList>("backups"); // system files (relative to the root) backed up

        const QString missingDefault = startupFailure(QStringLiteral(
            "System Requirement is Mac OS X 10.5.x or later.\n\n\n"
            "Either you are not running Mac OS X 10.5.x or the default image has been removed."));
        const QString refused = startupFailure(QStringLiteral(
            "A problem has occurred.\n\n"
            "System Requirement is Mac OS X 10.5.x or 10.6.x or 10.7.x or 10.8.\n\n"
            "Either you are not running Mac OS X 10.5.x - 10.8.x or\n"
            "the default image is missing."));
        const QString p104 = startupFailure(QStringLiteral("A problem has occurred. #104"));
        const QString p272 = startupFailure(QStringLiteral("A problem has occurred. #272/10.8"));
        const QString p267 = startupFailure(QStringLiteral("A problem has occurred. #267/10.7-4"));
        // Names the volume, so it is made once the test's platform knows it.
        const QString inUse = QStringLiteral("in use");
        const QString image = kJpegImage;
        const QString tiff = kTiffLogo;
        const QString linen = kLinenLogo;
        const QString art = kArtFile;

        const auto row = [](const char* name, const char* version, Change change, const QString& message,
                            bool window, bool laterStart, const QStringList& backups) {
            QTest::newRow(name) << QString::fromLatin1(version) << change << message << window << laterStart
                                << backups;
        };
        row("set-id login image", "10.6", Change::SetIdImage, {}, true, false, {image, tiff});
        row("world-writable linen", "10.8", Change::WorldWritableLinen, {}, true, false, {art, linen});
        // Resolved inside the volume, the host file's path names nothing.
        row("login image links to a host file", "10.6", Change::ImageLinksToHost, missingDefault, false, false, {});
        // A first backup without one of its files is never put in place.
        row("logo links to a host file", "10.6", Change::LogoLinksToHost, p104, true, false, {});
        row("login image links inside the volume", "10.6", Change::ImageLinksInsideVolume, {}, true, false,
            {image, tiff});
        row("first start, art file links to /dev/zero", "10.8", Change::ArtFileLinksToDevZero, p104, true, false, {});
        row("first start, art file is a FIFO", "10.8", Change::ArtFileIsFifo, p104, true, false, {});
        // Later starts copy the art file for the preview, which is checked before cp may run.
        row("art file links to /dev/zero", "10.8", Change::ArtFileLinksToDevZero, p272, true, true, {art, linen});
        row("art file is a FIFO", "10.8", Change::ArtFileIsFifo, p272, true, true, {art, linen});
        row("10.7.4 art file is a FIFO", "10.7.4", Change::ArtFileIsFifo, p267, true, true, {art, linen});
        row("art file is a zero device", "10.8", Change::ArtFileIsZeroDevice, p272, true, true, {art, linen});
        row("huge sparse art file", "10.8", Change::HugeSparseArtFile, p272, true, true, {art, linen});
        row("huge sparse version file", "10.6", Change::HugeSparseVersionFile, refused, true, false, {});
        row("version file is a FIFO", "10.6", Change::VersionFileIsFifo, refused, true, false, {});
        row("second instance on the home", "10.8", Change::SecondInstance, inUse, false, false, {});
    }
    void clearMessageOrNormalStart()
    {
        QFETCH(QString, version);
        QFETCH(Change, change);
        QFETCH(QString, message);
        QFETCH(bool, window);
        QFETCH(bool, laterStart);
        QFETCH(QStringList, backups);
        ForeignScene scene(version);
        QVERIFY(scene.isValid());
        if (laterStart) {
            Start earlier(scene.root(), scene.home());
            QVERIFY(earlier.run());
            QCOMPARE(earlier.events(), QStringList());
        }
        std::map<std::string, std::string> originals;
        for (const QString& backup : backups) {
            const bool isImage = backup == kJpegImage || backup == kArtFile;
            originals[std::string(isImage ? "DefaultDesktop__Apple/" : "DefaultLogo__Apple/")
                      + scene.system(backup).filename().native()] = bytesOf(scene.system(backup));
        }

        const QString logo = version == u"10.6" ? kTiffLogo : kLinenLogo;
        HomeLock otherInstance;
        std::error_code error;
        switch (change) {
        case Change::SetIdImage:
            QCOMPARE(::chmod(scene.system(kJpegImage).c_str(), 06777), 0);
            break;
        case Change::WorldWritableLinen:
            QCOMPARE(::chmod(scene.system(kLinenLogo).c_str(), 0666), 0);
            break;
        case Change::ImageLinksToHost:
            fs::remove(scene.system(kJpegImage));
            fs::create_symlink(scene.hostSecret(), scene.system(kJpegImage));
            break;
        case Change::LogoLinksToHost:
            fs::remove(scene.system(logo));
            fs::create_symlink(scene.hostSecret(), scene.system(logo));
            break;
        case Change::ImageLinksInsideVolume:
            fs::rename(scene.system(kJpegImage), scene.system(QStringLiteral("System/Library/Moved.jpg")));
            fs::create_symlink("/System/Library/Moved.jpg", scene.system(kJpegImage));
            break;
        case Change::ArtFileLinksToDevZero:
            fs::remove(scene.system(kArtFile));
            fs::create_symlink("/dev/zero", scene.system(kArtFile));
            break;
        case Change::ArtFileIsFifo:
            fs::remove(scene.system(kArtFile));
            QCOMPARE(::mkfifo(scene.system(kArtFile).c_str(), 0644), 0);
            break;
        case Change::ArtFileIsZeroDevice:
            fs::remove(scene.system(kArtFile));
            if (::mknod(scene.system(kArtFile).c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0)
                QSKIP("making a device node needs the right to do so");
            break;
        case Change::HugeSparseArtFile:
            fs::resize_file(scene.system(kArtFile), uintmax_t(kMaxVolumeFileBytes) + 1);
            break;
        case Change::HugeSparseVersionFile:
            fs::resize_file(scene.system(kVersionFile), uintmax_t(8) << 30);
            break;
        case Change::VersionFileIsFifo:
            fs::remove(scene.system(kVersionFile));
            QCOMPARE(::mkfifo(scene.system(kVersionFile).c_str(), 0644), 0);
            break;
        case Change::SecondInstance:
            QCOMPARE(otherInstance.claim(scene.home() / "Library"), HomeLock::Result::Claimed);
            break;
        }
        QVERIFY(!error);
        // Outside the home: the volume, the host file and the scratch folder around them.
        const auto volumeBefore = snapshot(scene.root());
        const auto homeBefore = snapshot(scene.home());
        const std::string secret = bytesOf(scene.hostSecret());

        Start start(scene.root(), scene.home());
        QVERIFY2(start.run(), "the start did not end");
        if (change == Change::SecondInstance) {
            message = startupFailure(homeInUseProblem());
            QVERIFY2(message.contains(QStringLiteral("Another Sceneva has the volume “volume” (%1) open")
                                          .arg(QString::fromLocal8Bit(scene.root().c_str()))),
                     qPrintable(message));
        }
        QStringList expected;
        if (!message.isEmpty())
            expected << message << kQuit;
        QCOMPARE(start.events(), expected);
        QCOMPARE(start.window(), window);

        // Nothing that could not be checked ran: a refused art file is never handed to cp.
        if (change == Change::ArtFileLinksToDevZero || change == Change::ArtFileIsFifo
            || change == Change::ArtFileIsZeroDevice || change == Change::HugeSparseArtFile)
            QCOMPARE(start.commands(), QList<QByteArray>());
        QVERIFY(snapshot(scene.root()) == volumeBefore);
        QCOMPARE(bytesOf(scene.hostSecret()), secret);
        std::set<std::string> scratchItems;
        for (const auto& item : fs::directory_iterator(scene.scratch()))
            scratchItems.insert(item.path().filename().native());
        QVERIFY(scratchItems == std::set<std::string>({"volume", "home", "host-secret"}));
        if (change == Change::SecondInstance || change == Change::ImageLinksToHost) {
            // The start ended before the working folder was touched.
            auto homeAfter = snapshot(scene.home());
            homeAfter.erase("Library/" + std::string(HomeLock::FileName));
            auto before = homeBefore;
            before.erase("Library/" + std::string(HomeLock::FileName));
            QVERIFY(homeAfter == before);
            return;
        }
        // Backups are whole or not there at all.
        if (backups.isEmpty())
            QVERIFY(!fs::exists(scene.working({})));
        else
            verifyBackups(scene, originals);
    }

    // The program as a user starts it, with a root, a home and a bundle whose names are not
    // valid UTF-8, each next to its look-alike: it starts normally on exactly the folders given,
    // holds its home against a second start, and a crash leaves the home free again.
    void exactPathBytesAndOneInstancePerHome()
    {
        QTemporaryDir dir;
        const fs::path scratch = dir.path().toStdString();
        const RemovedAtEnd cleanup{scratch};
        const DemoVolume mountainLion(QStringLiteral("10.8"));
        const DemoVolume snowLeopard(QStringLiteral("10.6"));
        QVERIFY(mountainLion.isValid() && snowLeopard.isValid());
        const fs::path root = scratch / badName("volume");
        const fs::path home = scratch / badName("home");
        const fs::path bundle = scratch / badName("bundle");
        const fs::path lookAlikeRoot = scratch / lookAlikeName("volume");
        const fs::path lookAlikeHome = scratch / lookAlikeName("home");
        const fs::path lookAlikeBundle = scratch / lookAlikeName("bundle");
        const fs::path marker = scratch / "look-alike tool ran";
        fs::copy(mountainLion.root().toStdString(), root, fs::copy_options::recursive);
        fs::copy(snowLeopard.root().toStdString(), lookAlikeRoot, fs::copy_options::recursive);
        fs::create_directories(home);
        fs::create_directories(lookAlikeHome);
        QVERIFY(copyBundle(bundle));
        QVERIFY(copyBundle(lookAlikeBundle, "touch '" + marker.native() + "'"));
        const auto lookAlikeRootBefore = snapshot(lookAlikeRoot);

        const pid_t program = spawn(bundle / "Contents/MacOS/Sceneva",
                                    {"--root", root.native(), "--home=" + home.native(), "--screen", "1440x900",
                                     "--elevation", "none"});
        QVERIFY(program > 0);
        const fs::path working = home / pathOf(kWorking);
        const bool started = waitFor(working / "DefaultDesktop__Temp/files/272-2.png", kStartLimitMs);
        if (!started)
            stop(program, SIGKILL);
        QVERIFY2(started, "the art file was not unpacked in the home given");
        QCOMPARE(bytesOf(working / "DefaultDesktop__Apple/SArtFile.bin"), bytesOf(root / pathOf(kArtFile)));
        QVERIFY(fs::exists(home / "Library" / HomeLock::FileName));
        QVERIFY(fs::is_empty(lookAlikeHome));
        QVERIFY(snapshot(lookAlikeRoot) == lookAlikeRootBefore);
        QVERIFY(!fs::exists(marker));

        const auto workingBefore = snapshot(working);
        {
            Start second(root, home);
            QVERIFY(second.run());
            QCOMPARE(second.events(), QStringList({startupFailure(homeInUseProblem()), kQuit}));
            QVERIFY(!second.window());
        }
        QVERIFY(snapshot(working) == workingBefore);

        const Stopped crashed = stop(program, SIGKILL);
        QVERIFY(crashed.bySignal);
        {
            Start after(root, home);
            QVERIFY(after.run());
            QCOMPARE(after.events(), QStringList());
            QVERIFY(after.window());
        }
        QVERIFY(fs::is_empty(lookAlikeHome));
    }

    // Ended by a signal while the art-file tool runs, the program takes the tool down with it.
    void aTerminatingSignalEndsTheRunningCommand()
    {
        QTemporaryDir dir;
        const fs::path scratch = dir.path().toStdString();
        const DemoVolume volume(QStringLiteral("10.8"));
        QVERIFY(volume.isValid());
        const fs::path home = scratch / "home";
        const fs::path pidFile = scratch / "tool.pid";
        fs::create_directories(home);
        // Written aside and renamed, so the test never reads the file between its creation and
        // the shell's write into it.
        QVERIFY(copyBundle(scratch / "bundle", "echo $$ > '" + pidFile.native() + ".part' && mv '" + pidFile.native()
                                                   + ".part' '" + pidFile.native() + "'; exec sleep 60"));

        const pid_t program = spawn(scratch / "bundle/Contents/MacOS/Sceneva",
                                    {"--root", volume.root().toStdString(), "--home", home.native(), "--screen",
                                     "1440x900", "--elevation", "none"});
        QVERIFY(program > 0);
        const bool toolStarted = waitFor(pidFile, kStartLimitMs) && bytesOf(pidFile).size() > 1;
        QTest::qWait(100);
        const pid_t tool = pid_t(std::stoi("0" + bytesOf(pidFile)));
        const Stopped stopped = stop(program, SIGTERM);
        QVERIFY(toolStarted);
        QVERIFY(stopped.bySignal);
        QCOMPARE(stopped.code, SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(tool), 2000);
    }
};

QTEST_MAIN(ForeignVolumeTest)
#include "ForeignVolumeTest.moc"
