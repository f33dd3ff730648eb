// The start of the program as a user meets it: the version gate, the first-run backup, the
// previews of the current artwork, every start-up message, and the close handler. Each test
// starts the real program on a demo system volume and a home folder in a temporary folder.

#include "support/DemoVolume.h"
#include "support/VersionScenes.h"
#include "support/WindowIdle.h"
#include "support/DrainEvents.h"
#include "support/TestBundle.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"

#include "app/Startup.h"
#include "platform/EventLoopYield.h"
#include "platform/SystemVersion.h"
#include "artwork/BuiltinPictures.h"
#include "ui/Canvas.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Generous: a start on an art-file system runs the real art-file tool.
constexpr int kStartLimitMs = 20000;
// For the quit once the open sequence has ended: only the close handler is left to run.
constexpr int kQuitLimitMs = 5000;

const QString kQuit = QStringLiteral("<quit>");

// What the start says when the art-file tool is missing from the bundle: the preview's problem
// number, then why its unpack failed.
QString toolMissing(const QString& problem)
{
    return QStringLiteral("A problem has occurred. ") + problem
        + QStringLiteral("\n\nThe art-file tool could not unpack the system art file: could not be started: "
                         "No such file or directory.\n\nSceneva must quit now!");
}


// The working folder as a first start leaves it: the four folders, the two backups and, on
// art-file systems, the preview's copy of the art file with its unpacked entries.
QStringList firstRunTree(const Scene& scene, bool withPreviewStaging = true)
{
    const Generation& g = scene.generation();
    QStringList items{QStringLiteral("DefaultDesktop__Apple/"),
                      QStringLiteral("DefaultDesktop__Apple/") + fileName(g.image),
                      QStringLiteral("DefaultDesktop__Temp/"), QStringLiteral("DefaultLogo__Apple/"),
                      QStringLiteral("DefaultLogo__Apple/") + fileName(g.logo), QStringLiteral("DefaultLogo__Temp/"),
                      QStringLiteral("BackupOrigin.plist")};
    if (!g.previewEntry.isEmpty() && withPreviewStaging) {
        const Unpacked unpacked(scene.system(kArtFile));
        items << QStringLiteral("DefaultDesktop__Temp/SArtFile.bin") << QStringLiteral("DefaultDesktop__Temp/files/")
              << prefixed(QStringLiteral("DefaultDesktop__Temp/files/"), unpacked.names());
    }
    return sorted(items);
}

// Records what the user sees, in order: each message text, and kQuit for each quit request,
// with the virtual clock at the quit.
class StartDialogs : public Dialogs {
public:
    explicit StartDialogs(VirtualScheduler& scheduler)
        : m_scheduler(scheduler)
    {
    }
    QCoro::Task<> messageBox(QString text) override
    {
        events << text;
        co_await EventLoopYield{};
    }
    QCoro::Task<QString> saveFileName(QString, QString) override { co_return QString(); }
    void quit() override
    {
        events << kQuit;
        ++quits;
        quitAt = m_scheduler.now();
    }

    QStringList events;
    int quits = 0;
    std::chrono::milliseconds quitAt{-1};

private:
    VirtualScheduler& m_scheduler;
};

// One run of the program on the recording platform, with its own dialogs. Its windows go
// before the platform they use.
class Run {
public:
    explicit Run(const HostOptions& options)
        : m_test(std::make_unique<TestPlatform>(options))
        , m_dialogs(m_test->scheduler)
        , m_platform{m_test->system, m_test->scheduler, m_dialogs, m_test->runner, m_test->desktop,
                     m_test->authorization}
    {
        BuiltinPictures::resetForTesting();
        installPlatform(&m_platform);
    }
    ~Run()
    {
        closeMainWindows();
        m_test.reset();
    }

    // Starts the program as main() does. The main window once its open sequence has finished;
    // null when no window was created or its sequence did not finish.
    MainWin* start()
    {
        startProgram();
        MainWin* window = findMainWin();
        if (!window)
            return nullptr;
        // The open sequence starts from the event loop, so the spy cannot miss its end.
        QSignalSpy finished(window, &MainWin::openSequenceFinished);
        return finished.wait(kStartLimitMs) ? window : nullptr;
    }

    StartDialogs& dialogs() { return m_dialogs; }
    VirtualScheduler& scheduler() { return m_test->scheduler; }
    RecordingRunner& runner() { return m_test->runner; }

private:
    std::unique_ptr<TestPlatform> m_test;
    StartDialogs m_dialogs;
    Platform m_platform;
};

// The preview rule, written out independently: the picture fitted by its longer side into a
// 256 square, drawn from the top-left corner. The mean difference per colour channel over the
// part that lands inside 256 x 160; the rest of the preview is free.
double previewDistance(const QImage& preview, const QImage& source)
{
    int width = 256;
    int height = 256;
    if (source.height() <= source.width())
        height = qRound(256.0 * source.height() / source.width());
    else
        width = qRound(256.0 * source.width() / source.height());
    const QImage fitted = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    const QImage shown = preview.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < qMin(height, 160); ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = fitted.pixel(x, y);
            sum += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            count += 3;
        }
    }
    return sum / count;
}

// Well below the distance between two different demo pictures, well above smoothing noise.
constexpr double kSamePicture = 4.0;

// The logo rule for a logo smaller than the canvas on both sides: centred on light grey.
QImage centredLogo(const QImage& logo)
{
    QImage canvas(90, 90, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(232, 232, 232));
    QPainter painter(&canvas);
    painter.drawImage(QPoint((90 - logo.width()) / 2, (90 - logo.height()) / 2), logo);
    painter.end();
    return canvas.convertToFormat(QImage::Format_ARGB32);
}

enum Breakage {
    NoSystemFolder,
    Version10_9,
    UnreadableVersionFile,
    UnreadableImage,
    UnreadableLogo,
    NoHomeFolder,
    UnresolvableLogoFolder,
    EarlierFolderWithoutImageFolder,
    EarlierFolderIsAFile,
};

// What a failed start leaves in the working folder.
enum Leftover {
    NoWorkingFolder,
    WholeFirstRun,        // the backup was taken before the failure
};

// One row per system generation, named by its version.
void everyVersion()
{
    QTest::addColumn<QString>("version");
    for (const char* version : {"10.5", "10.6", "10.7", "10.7.4", "10.8"})
        QTest::newRow(version) << QString::fromLatin1(version);
}

} // namespace

Q_DECLARE_METATYPE(Breakage)
Q_DECLARE_METATYPE(Leftover)

class OpenSequenceTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartBacksUpAndShowsTheCurrentArtwork_data()
    {
        everyVersion();
    }
    void firstStartBacksUpAndShowsTheCurrentArtwork()
    {
        QFETCH(QString, version);
        Scene scene(version);
        QVERIFY(scene.isValid());
        const Generation& g = scene.generation();
        const QStringList systemBefore = digest(scene.root());

        Run run(scene.options());
        MainWin* window = run.start();
        QVERIFY(window);
        QCOMPARE(window->SysVer, g.code);
        QCOMPARE(run.dialogs().events, QStringList());

        QCOMPARE(tree(scene.working()), firstRunTree(scene));
        QCOMPARE(bytesOf(scene.imageBackup()), bytesOf(scene.system(g.image)));
        QCOMPARE(bytesOf(scene.logoBackup()), bytesOf(scene.system(g.logo)));
        if (!g.previewEntry.isEmpty())
            QCOMPARE(bytesOf(scene.working(QStringLiteral("DefaultDesktop__Temp/SArtFile.bin"))),
                     bytesOf(scene.system(kArtFile)));
        // The system is only ever read at start.
        QCOMPARE(digest(scene.root()), systemBefore);

        // The preview shows the login image itself: the unpacked entry on art-file systems,
        // never the other entry nor the desktop picture that also lies on the volume.
        const Picture shown = window->IWCur()->picture();
        QVERIFY(shown);
        QCOMPARE(shown->size(), QSize(256, 160));
        QImage source;
        if (g.previewEntry.isEmpty()) {
            source = QImage(scene.system(g.image));
        } else {
            const Unpacked unpacked(scene.system(kArtFile));
            QVERIFY(unpacked.isValid());
            source = QImage(unpacked.path(g.previewEntry));
            QString other = g.previewEntry;
            other.replace(QStringLiteral("-2."), QStringLiteral("-1."));
            QVERIFY(previewDistance(*shown, QImage(unpacked.path(other))) > kSamePicture);
        }
        QVERIFY(!source.isNull());
        const double distance = previewDistance(*shown, source);
        QVERIFY2(distance < kSamePicture, qPrintable(QString::number(distance)));
        if (g.image != kJpegImage)
            QVERIFY(previewDistance(*shown, QImage(scene.system(kJpegImage))) > kSamePicture);

        // Both demo logos are smaller than the canvas, so the right one shows centred on grey.
        const Picture logo = window->LogoCur()->backdrop();
        QVERIFY(logo);
        QCOMPARE(logo->convertToFormat(QImage::Format_ARGB32), centredLogo(QImage(scene.system(g.logo))));

        // Every backup step took effect at once, so no step waited to try again: the only
        // pauses are the art file's copy and unpack and the closing 100 ms.
        const QList<int> pauses = g.previewEntry.isEmpty() ? QList<int>{100} : QList<int>{200, 1000, 100};
        QCOMPARE(run.scheduler().pauses(), pauses);
        drainEvents();
        QCOMPARE(run.dialogs().events, QStringList());
    }

    void laterStartTakesNoBackup_data()
    {
        everyVersion();
    }
    void laterStartTakesNoBackup()
    {
        QFETCH(QString, version);
        Scene scene(version);
        QVERIFY(scene.isValid());
        const Generation& g = scene.generation();
        {
            Run first(scene.options());
            MainWin* window = first.start();
            QVERIFY(window);
            QCOMPARE(first.dialogs().events, QStringList());
            // The user ends the first run as usual.
            window->close();
            QTRY_COMPARE_WITH_TIMEOUT(first.dialogs().quits, 1, kQuitLimitMs);
        }
        // Marked backups: a backup taken again would hold the system's bytes instead.
        const QByteArray imageMark("image backup of the first start");
        const QByteArray logoMark("logo backup of the first start");
        QVERIFY(writeFile(scene.imageBackup(), imageMark));
        QVERIFY(writeFile(scene.logoBackup(), logoMark));
        // An earlier version's folder that turns up after the first start is no longer taken over.
        QVERIFY(writeFile(scene.inHome(kOldPrefs + QStringLiteral("/DefaultDesktop__Apple/DefaultDesktop.jpg")),
                          "login image an earlier version backed up"));
        QStringList expected = tree(scene.home());
        if (!g.previewEntry.isEmpty()) {
            // The close emptied the art-file staging; the preview fills it again.
            const Unpacked unpacked(scene.system(kArtFile));
            QVERIFY(unpacked.isValid());
            const QString temp = kWorking + QStringLiteral("/DefaultDesktop__Temp/");
            expected << temp + QStringLiteral("SArtFile.bin") << temp + QStringLiteral("files/")
                     << prefixed(temp + QStringLiteral("files/"), unpacked.names());
            expected.sort();
        }

        Run second(scene.options());
        MainWin* window = second.start();
        QVERIFY(window);
        QCOMPARE(window->SysVer, g.code);
        QCOMPARE(second.dialogs().events, QStringList());
        QCOMPARE(bytesOf(scene.imageBackup()), imageMark);
        QCOMPARE(bytesOf(scene.logoBackup()), logoMark);
        QCOMPARE(tree(scene.home()), expected);
        QVERIFY(window->IWCur()->picture());
        QVERIFY(window->LogoCur()->backdrop());
        QCOMPARE(second.scheduler().pauses().last(), 100);
    }

    void firstStartTakesOverTheEarlierBackup_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("olderImage"); // its DefaultDesktop__Apple holds a backed-up login image
        QTest::addColumn<bool>("takenOver");  // the earlier folder is taken over and removed

        QTest::newRow("10.5 with older image") << QStringLiteral("10.5") << true << true;
        QTest::newRow("10.6 with older image") << QStringLiteral("10.6") << true << true;
        QTest::newRow("10.6 without older image") << QStringLiteral("10.6") << false << true;
        QTest::newRow("10.7 leaves it") << QStringLiteral("10.7") << true << false;
        QTest::newRow("10.8 leaves it") << QStringLiteral("10.8") << true << false;
    }
    void firstStartTakesOverTheEarlierBackup()
    {
        QFETCH(QString, version);
        QFETCH(bool, olderImage);
        QFETCH(bool, takenOver);
        Scene scene(version);
        QVERIFY(scene.isValid());
        const Generation& g = scene.generation();
        const QByteArray older("login image an earlier version backed up");
        const QString olderFile = scene.inHome(kOldPrefs + QStringLiteral("/DefaultDesktop__Apple/DefaultDesktop.jpg"));
        if (olderImage)
            QVERIFY(writeFile(olderFile, older));
        else
            QVERIFY(QDir().mkpath(QFileInfo(olderFile).absolutePath()));
        // Nested content, so that only a recursive removal gets rid of the folder.
        QVERIFY(writeFile(scene.inHome(kOldPrefs + QStringLiteral("/DefaultLogo__Apple/applelogo.tif")), "older logo"));
        QVERIFY(writeFile(scene.inHome(kOldPrefs + QStringLiteral("/a/b/c/note.txt")), "deep"));
        const QStringList oldBefore = digest(scene.inHome(kOldPrefs));

        Run run(scene.options());
        MainWin* window = run.start();
        QVERIFY(window);
        QCOMPARE(run.dialogs().events, QStringList());
        QCOMPARE(tree(scene.working()), firstRunTree(scene));
        QCOMPARE(bytesOf(scene.imageBackup()), takenOver && olderImage ? older : bytesOf(scene.system(g.image)));
        // The logo backup is never taken over.
        QCOMPARE(bytesOf(scene.logoBackup()), bytesOf(scene.system(g.logo)));
        if (takenOver) {
            QVERIFY(!QFileInfo::exists(scene.inHome(kOldPrefs)));
            QVERIFY(QFileInfo(scene.inHome(QStringLiteral("Library/Preferences"))).isDir());
        } else {
            QCOMPARE(digest(scene.inHome(kOldPrefs)), oldBefore);
        }
        QVERIFY(window->IWCur()->picture());
        QCOMPARE(run.scheduler().pauses().last(), 100);
    }

    // A Linux home has no Library folder: it is made, and without a Preferences folder there is
    // no earlier version to take over, so the first start simply runs.
    void aHomeWithoutLibraryGetsOne_data() { everyVersion(); }
    void aHomeWithoutLibraryGetsOne()
    {
        QFETCH(QString, version);
        Scene scene(version);
        QVERIFY(scene.isValid());
        QVERIFY(QDir(scene.inHome(QStringLiteral("Library"))).removeRecursively());
        Run run(scene.options());
        MainWin* window = run.start();
        QVERIFY(window);
        QCOMPARE(run.dialogs().events, QStringList());
        QCOMPARE(tree(scene.working()), firstRunTree(scene));
        QVERIFY(!QFileInfo::exists(scene.inHome(QStringLiteral("Library/Preferences"))));
        QVERIFY(window->IWCur()->picture());
    }

    void everyStartMakesSureOfTheArtFileBackup_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("origin"); // what the record names: "this system", "another build", "another volume"
        QTest::addColumn<bool>("imageBackupBack");

        QTest::newRow("10.8") << QStringLiteral("10.8") << QStringLiteral("this system") << true;
        QTest::newRow("10.7.4") << QStringLiteral("10.7.4") << QStringLiteral("this system") << true;
        // Without an art file no start looks at the backups again.
        QTest::newRow("10.7") << QStringLiteral("10.7") << QStringLiteral("this system") << false;
        // The art file now is another system's: copied in, it would stand as the original beside
        // a logo backup of the system the record names.
        QTest::newRow("10.8, another build's record") << QStringLiteral("10.8") << QStringLiteral("another build") << false;
        QTest::newRow("10.8, another volume's record") << QStringLiteral("10.8") << QStringLiteral("another volume") << false;
    }
    void everyStartMakesSureOfTheArtFileBackup()
    {
        QFETCH(QString, version);
        QFETCH(QString, origin);
        QFETCH(bool, imageBackupBack);
        Scene scene(version);
        QVERIFY(scene.isValid());
        {
            Run first(scene.options());
            QVERIFY(first.start());
            QCOMPARE(first.dialogs().events, QStringList());
        }
        QVERIFY(QFile::remove(scene.imageBackup()));
        QVERIFY(QFile::remove(scene.logoBackup()));
        const QString record = scene.working(QStringLiteral("BackupOrigin.plist"));
        auto strings = plistStrings(bytesOf(record));
        QVERIFY(strings);
        if (origin == u"another build")
            strings->insert(QStringLiteral("ProductBuildVersion"), QStringLiteral("9Z999"));
        if (origin == u"another volume")
            strings->insert(QStringLiteral("VolumeKey"), QStringLiteral("uuid-another-volume"));
        QVERIFY(writeFile(record, plistDocument(*strings)));

        Run second(scene.options());
        MainWin* window = second.start();
        QVERIFY(window);
        QCOMPARE(second.dialogs().events, QStringList());
        QCOMPARE(QFileInfo::exists(scene.imageBackup()), imageBackupBack);
        if (imageBackupBack)
            QCOMPARE(bytesOf(scene.imageBackup()), bytesOf(scene.system(scene.generation().image)));
        QVERIFY(!QFileInfo::exists(scene.logoBackup()));
        QCOMPARE(tree(scene.working(QStringLiteral("DefaultDesktop__Apple"))).size(), imageBackupBack ? 1 : 0);
    }

    void workingFolderWithoutItsFoldersIsLeftAlone_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("message"); // empty when the start goes through

        QTest::newRow("10.5") << QStringLiteral("10.5") << QString();
        QTest::newRow("10.6") << QStringLiteral("10.6") << QString();
        QTest::newRow("10.7") << QStringLiteral("10.7") << QString();
        // The art-file backup check cannot even name the backup when its folder is gone.
        const QString p104 = QStringLiteral("A problem has occurred. #104\n\nSceneva must quit now!");
        QTest::newRow("10.7.4") << QStringLiteral("10.7.4") << p104;
        QTest::newRow("10.8") << QStringLiteral("10.8") << p104;
    }
    void workingFolderWithoutItsFoldersIsLeftAlone()
    {
        QFETCH(QString, version);
        QFETCH(QString, message);
        Scene scene(version);
        QVERIFY(scene.isValid());
        QVERIFY(QDir().mkpath(scene.working()));

        Run run(scene.options());
        MainWin* window = run.start();
        QVERIFY(window);
        QCOMPARE(tree(scene.working()), QStringList());
        if (message.isEmpty()) {
            QVERIFY(window->IWCur()->picture());
            QVERIFY(window->LogoCur()->backdrop());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(run.dialogs().quits > 0, kQuitLimitMs);
        }
        drainEvents();
        QCOMPARE(run.dialogs().events, message.isEmpty() ? QStringList() : QStringList({message, kQuit}));
    }

    void missingArtFileToolEndsTheStart_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("message");

        QTest::newRow("10.8") << QStringLiteral("10.8") << toolMissing(QStringLiteral("#272/10.8"));
        QTest::newRow("10.7.4") << QStringLiteral("10.7.4") << toolMissing(QStringLiteral("#267/10.7-4"));
    }
    void missingArtFileToolEndsTheStart()
    {
        QFETCH(QString, version);
        QFETCH(QString, message);
        Scene scene(version);
        QVERIFY(scene.isValid());
        HostOptions options = scene.options();
        QVERIFY(useBundleWithoutTool(scene, options));
        const QStringList systemBefore = digest(scene.root());

        Run run(options);
        MainWin* window = run.start();
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(run.dialogs().quits > 0, kQuitLimitMs);
        drainEvents();
        QCOMPARE(run.dialogs().events, QStringList({message, kQuit}));
        QCOMPARE(digest(scene.root()), systemBefore);
        // The backup came before the preview; the sequence stopped at the preview, before the
        // logo and the closing 100 ms.
        QCOMPARE(bytesOf(scene.imageBackup()), bytesOf(scene.system(kArtFile)));
        QVERIFY(!window->IWCur()->picture());
        QVERIFY(!window->LogoCur()->backdrop());
        QVERIFY(!run.scheduler().pauses().contains(100));
        // Quitting closes the window, whose close handler takes away the art-file copy.
        const QString desktopTemp = scene.working(QStringLiteral("DefaultDesktop__Temp"));
        QVERIFY(QFileInfo(desktopTemp).isDir());
        QCOMPARE(tree(desktopTemp), QStringList());
        QCOMPARE(run.scheduler().pauses().last(), 200);
    }

    // A run that ended without its close handler leaves the unpacked entries behind; they must
    // neither hide a failed unpack nor travel into the next art file.
    void leftoversNeverStandInForTheUnpack_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("toolPresent");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::newRow("10.8 with tool") << QStringLiteral("10.8") << true << QString();
        QTest::newRow("10.8 without tool") << QStringLiteral("10.8") << false << toolMissing(QStringLiteral("#272/10.8"));
        QTest::newRow("10.7.4 without tool") << QStringLiteral("10.7.4") << false << toolMissing(QStringLiteral("#267/10.7-4"));
    }
    void leftoversNeverStandInForTheUnpack()
    {
        QFETCH(QString, version);
        QFETCH(bool, toolPresent);
        QFETCH(QString, message);
        Scene scene(version);
        QVERIFY(scene.isValid());
        {
            Run first(scene.options());
            QVERIFY(first.start());
        }
        const QString files = scene.working(QStringLiteral("DefaultDesktop__Temp/files"));
        const QStringList unpacked = tree(files);
        QVERIFY(unpacked.contains(scene.generation().previewEntry));
        QVERIFY(writeFile(files + QStringLiteral("/stale-entry.bin"), "from another art file"));

        HostOptions options = scene.options();
        if (!toolPresent)
            QVERIFY(useBundleWithoutTool(scene, options));
        Run second(options);
        MainWin* window = second.start();
        QVERIFY(window);
        if (message.isEmpty()) {
            QCOMPARE(second.dialogs().events, QStringList());
            QCOMPARE(tree(files), unpacked);
            QVERIFY(window->IWCur()->picture());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(second.dialogs().quits > 0, kQuitLimitMs);
            QCOMPARE(second.dialogs().events, QStringList({message, kQuit}));
            QVERIFY(!window->IWCur()->picture());
        }
    }

    // Closing the window while it starts must not cut a backup short: the close waits for the
    // open sequence, then runs as usual.
    void closingWhileStartingWaitsForTheStart_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("10.6 taking over an earlier backup") << QStringLiteral("10.6");
        QTest::newRow("10.8") << QStringLiteral("10.8");
    }
    void closingWhileStartingWaitsForTheStart()
    {
        QFETCH(QString, version);
        Scene scene(version);
        QVERIFY(scene.isValid());
        const Generation& g = scene.generation();
        const QByteArray older("login image an earlier version backed up");
        QVERIFY(writeFile(scene.inHome(kOldPrefs + QStringLiteral("/DefaultDesktop__Apple/DefaultDesktop.jpg")), older));

        Run run(scene.options());
        startProgram();
        MainWin* window = findMainWin();
        QVERIFY(window);
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(run.dialogs().quits > 0, kQuitLimitMs);
        drainEvents();
        QCOMPARE(run.dialogs().events, QStringList{kQuit});
        QCOMPARE(window->SysVer, g.code);
        QCOMPARE(bytesOf(scene.logoBackup()), bytesOf(scene.system(g.logo)));
        if (g.previewEntry.isEmpty()) {
            QCOMPARE(bytesOf(scene.imageBackup()), older);
            QVERIFY(!QFileInfo::exists(scene.inHome(kOldPrefs)));
        } else {
            QCOMPARE(bytesOf(scene.imageBackup()), bytesOf(scene.system(kArtFile)));
            QCOMPARE(tree(scene.working(QStringLiteral("DefaultDesktop__Temp"))), QStringList());
        }
        // The start ran to its end (its 100 ms), and only then the close: the quit comes last.
        QVERIFY(run.scheduler().pauses().contains(100));
        QCOMPARE(run.dialogs().quitAt, run.scheduler().now());
    }

    void startUpFailureShowsOneMessageThenQuits_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<Breakage>("breakage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("window");
        QTest::addColumn<Leftover>("leftover");

        const QString missingDefault = QStringLiteral(
            "System Requirement is Mac OS X 10.5.x or later.\n\n\n"
            "Either you are not running Mac OS X 10.5.x or the default image has been removed.\n\n"
            "Sceneva must quit now!");
        const QString refused = QStringLiteral(
            "A problem has occurred.\n\n"
            "System Requirement is Mac OS X 10.5.x or 10.6.x or 10.7.x or 10.8.\n\n"
            "Either you are not running Mac OS X 10.5.x - 10.8.x or\n"
            "the default image is missing.\n\n"
            "Sceneva must quit now!");
        const QString p104 = QStringLiteral("A problem has occurred. #104\n\nSceneva must quit now!");
        const QString p100_56 = QStringLiteral("A problem has occurred. #100/10.5-6\n\nSceneva must quit now!");
        const QString p100_7 = QStringLiteral("A problem has occurred. #100/10.5-7\n\nSceneva must quit now!");
        const QString p100_74 = QStringLiteral("A problem has occurred. #100/10-7-4\n\nSceneva must quit now!");
        const QString p100_8 = QStringLiteral("A problem has occurred. #100/10-7-4/10-8\n\nSceneva must quit now!");
        const QString p110 = QStringLiteral("A problem has occurred. #110\n\nSceneva must quit now!");

        const auto row = [](const char* name, const char* version, Breakage breakage, const QString& message,
                            bool window, Leftover leftover) {
            QTest::newRow(name) << QString::fromLatin1(version) << breakage << message << window << leftover;
        };
        row("no System folder", "10.6", NoSystemFolder, missingDefault, false, NoWorkingFolder);
        row("10.9", "10.8", Version10_9, refused, true, NoWorkingFolder);
        row("unreadable version file", "10.6", UnreadableVersionFile, refused, true, NoWorkingFolder);
        row("10.6 unreadable login image", "10.6", UnreadableImage, p104, true, WholeFirstRun);
        row("10.7 unreadable texture", "10.7", UnreadableImage, p104, true, WholeFirstRun);
        row("10.6 unreadable logo", "10.6", UnreadableLogo, p104, true, WholeFirstRun);
        // Without a home folder the open sequence cannot name the working folder to test
        // whether it exists, before any backup step.
        row("10.5 no home", "10.5", NoHomeFolder, p104, true, NoWorkingFolder);
        row("10.6 no home", "10.6", NoHomeFolder, p104, true, NoWorkingFolder);
        row("10.7 no home", "10.7", NoHomeFolder, p104, true, NoWorkingFolder);
        row("10.7.4 no home", "10.7.4", NoHomeFolder, p104, true, NoWorkingFolder);
        row("10.8 no home", "10.8", NoHomeFolder, p104, true, NoWorkingFolder);
        // The first-run backup cannot name the logo file after it has copied the image: a backup
        // without its logo is never put in place, so the next start takes it again.
        row("10.5 logo path unresolvable", "10.5", UnresolvableLogoFolder, p100_56, true, NoWorkingFolder);
        row("10.6 logo path unresolvable", "10.6", UnresolvableLogoFolder, p100_56, true, NoWorkingFolder);
        row("10.7 logo path unresolvable", "10.7", UnresolvableLogoFolder, p100_7, true, NoWorkingFolder);
        row("10.7.4 logo path unresolvable", "10.7.4", UnresolvableLogoFolder, p100_74, true, NoWorkingFolder);
        row("10.8 logo path unresolvable", "10.8", UnresolvableLogoFolder, p100_8, true, NoWorkingFolder);
        // An earlier version's folder the program does not understand is kept, with the fresh
        // backup in place.
        row("10.5 earlier folder without its image folder", "10.5", EarlierFolderWithoutImageFolder, p110, true,
            WholeFirstRun);
        row("10.6 earlier folder without its image folder", "10.6", EarlierFolderWithoutImageFolder, p110, true,
            WholeFirstRun);
        row("10.6 earlier folder is a file", "10.6", EarlierFolderIsAFile, p110, true, WholeFirstRun);
    }
    void startUpFailureShowsOneMessageThenQuits()
    {
        QFETCH(QString, version);
        QFETCH(Breakage, breakage);
        QFETCH(QString, message);
        QFETCH(bool, window);
        QFETCH(Leftover, leftover);
        Scene scene(version);
        QVERIFY(scene.isValid());
        const Generation& g = scene.generation();
        HostOptions options = scene.options();
        const QByteArray garbage("\x01\x02 these bytes are no picture and no property list \xfe\xff");
        switch (breakage) {
        case NoSystemFolder:
            QVERIFY(QDir(scene.system(QStringLiteral("System"))).removeRecursively());
            break;
        case Version10_9:
            options.systemVersion = QStringLiteral("10.9");
            break;
        case UnreadableVersionFile:
            QVERIFY(writeFile(scene.system(kVersionFile), garbage));
            break;
        case UnreadableImage:
            QVERIFY(writeFile(scene.system(g.image), garbage));
            break;
        case UnreadableLogo:
            QVERIFY(writeFile(scene.system(g.logo), garbage));
            break;
        case NoHomeFolder:
            QVERIFY(QDir(scene.home()).removeRecursively());
            break;
        case UnresolvableLogoFolder:
            QVERIFY(QDir(scene.system(g.logoFolder)).removeRecursively());
            break;
        case EarlierFolderWithoutImageFolder:
            QVERIFY(writeFile(scene.inHome(kOldPrefs + QStringLiteral("/DefaultLogo__Apple/applelogo.tif")), "older logo"));
            break;
        case EarlierFolderIsAFile:
            QVERIFY(writeFile(scene.inHome(kOldPrefs), "settings of an earlier version"));
            break;
        }
        const QStringList systemBefore = digest(scene.root());
        const QStringList homeBefore = tree(scene.home());

        Run run(options);
        MainWin* opened = run.start();
        QCOMPARE(opened != nullptr, window);
        QTRY_VERIFY_WITH_TIMEOUT(run.dialogs().quits > 0, kQuitLimitMs);
        drainEvents();
        QCOMPARE(run.dialogs().events, QStringList({message, kQuit}));
        QCOMPARE(findMainWin() != nullptr, window);
        QCOMPARE(digest(scene.root()), systemBefore);

        QStringList expected = homeBefore;
        if (leftover != NoWorkingFolder) {
            expected << kWorking + u'/'
                     << prefixed(kWorking + u'/', firstRunTree(scene, false));
            expected.sort();
            QCOMPARE(bytesOf(scene.imageBackup()), bytesOf(scene.system(g.image)));
            QCOMPARE(bytesOf(scene.logoBackup()), bytesOf(scene.system(g.logo)));
        }
        QCOMPARE(tree(scene.home()), expected);

        if (breakage == Version10_9 || breakage == UnreadableVersionFile) {
            // A refused system ends before any backup or preview.
            QCOMPARE(opened->SysVer, 0);
            QVERIFY(!opened->IWCur()->picture());
            QVERIFY(!opened->LogoCur()->backdrop());
            QCOMPARE(run.runner().commands, QList<QByteArray>());
            QCOMPARE(run.scheduler().pauses(), QList<int>());
        }
    }

    void closeHandlerClearsOnlyTheArtFileStaging_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("emptied"); // DefaultDesktop__Temp is emptied on close

        QTest::newRow("10.6") << QStringLiteral("10.6") << false;
        QTest::newRow("10.7") << QStringLiteral("10.7") << false;
        QTest::newRow("10.7.4") << QStringLiteral("10.7.4") << true;
        QTest::newRow("10.8") << QStringLiteral("10.8") << true;
    }
    void closeHandlerClearsOnlyTheArtFileStaging()
    {
        QFETCH(QString, version);
        QFETCH(bool, emptied);
        Scene scene(version);
        QVERIFY(scene.isValid());

        Run run(scene.options());
        MainWin* window = run.start();
        QVERIFY(window);
        QCOMPARE(run.dialogs().events, QStringList());
        // Leftovers of an interrupted job, nested so that emptying must recurse.
        const QString desktopTemp = scene.working(QStringLiteral("DefaultDesktop__Temp"));
        const QString logoTemp = scene.working(QStringLiteral("DefaultLogo__Temp"));
        QVERIFY(writeFile(desktopTemp + QStringLiteral("/DefaultDesktop.jpg"), "staged image"));
        QVERIFY(writeFile(desktopTemp + QStringLiteral("/one/two/three.txt"), "deep"));
        QVERIFY(writeFile(logoTemp + QStringLiteral("/applelogo.tif"), "staged logo"));
        QVERIFY(writeFile(logoTemp + QStringLiteral("/one/two/three.txt"), "deep"));
        const QStringList desktopTempBefore = digest(desktopTemp);
        const QStringList logoTempBefore = digest(logoTemp);
        const QStringList backupsBefore = digest(scene.working(QStringLiteral("DefaultDesktop__Apple")))
                                          + digest(scene.working(QStringLiteral("DefaultLogo__Apple")));
        const auto closedAt = run.scheduler().now();
        const qsizetype pausesBefore = run.scheduler().pauses().size();

        window->close();
        QTRY_COMPARE_WITH_TIMEOUT(run.dialogs().quits, 1, kQuitLimitMs);
        drainEvents();
        QCOMPARE(run.dialogs().events, QStringList({kQuit}));

        QVERIFY(QFileInfo(desktopTemp).isDir());
        QCOMPARE(digest(desktopTemp), emptied ? QStringList() : desktopTempBefore);
        QCOMPARE(digest(logoTemp), logoTempBefore);
        QCOMPARE(digest(scene.working(QStringLiteral("DefaultDesktop__Apple")))
                     + digest(scene.working(QStringLiteral("DefaultLogo__Apple"))),
                 backupsBefore);
        // The quit comes only once the pause after the clean-up has passed.
        QCOMPARE(run.scheduler().pauses().mid(pausesBefore), emptied ? QList<int>{200} : QList<int>{});
        QCOMPARE(qint64((run.dialogs().quitAt - closedAt).count()), qint64(emptied ? 200 : 0));
    }
};

QTEST_MAIN(OpenSequenceTest)
#include "OpenSequenceTest.moc"
