// A start as a user makes it off the Mac: without --root the program finds the mounted Mac
// volume or lets the user choose one; without --home every volume keeps its own backups; a
// backup never goes back onto another volume or another system build; and a read-only volume is
// named as such before any password. The volumes are real mounts the test makes as root.

#include "support/AwaitTask.h"
#include "support/DemoVolume.h"
#include "support/DrainEvents.h"
#include "support/TestFiles.h"
#include "support/TestMounts.h"
#include "support/TestPlatform.h"
#include "support/UriListDrop.h"
#include "support/VersionScenes.h"
#include "support/WindowIdle.h"

#include "app/Startup.h"
#include "jobs/FreshBackupTh.h"
#include "app/VolumeFinder.h"
#include "platform/HomeLock.h"
#include "platform/HostVolumes.h"
#include "platform/SystemVersion.h"
#include "artwork/BuiltinPictures.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"
#include "ui/ProgressWheel.h"
#include "ui/MenuBar1.h"
#include "ui/VolumeChooser.h"

#include <QAction>
#include <QHeaderView>
#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kStartLimitMs = 20000;
constexpr int kJobLimitMs = 20000;

VolumeChooser* findChooser()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* chooser = qobject_cast<VolumeChooser*>(window); chooser && chooser->isVisible())
            return chooser;
    }
    return nullptr;
}

// Working folders go under a data folder of the test's own, as $XDG_DATA_HOME.
class DataHome {
public:
    DataHome()
        : m_before(qgetenv("XDG_DATA_HOME"))
        , m_had(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
    }
    ~DataHome()
    {
        if (m_had)
            qputenv("XDG_DATA_HOME", m_before);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString volumes() const { return m_dir.path() + QStringLiteral("/sceneva/volumes"); }
    QStringList keys() const { return QDir(volumes()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_before;
    bool m_had;
};

// One in-process start on the recording platform. Its windows go before the platform they use.
class Start {
public:
    // root empty: the program's default, "/"; mountInfo: the mount table it looks in.
    Start(const QString& root, const QString& home, const QString& mountInfo = {})
    {
        HostOptions options = TestPlatform::optionsFor(root.isEmpty() ? QStringLiteral("/") : root, home);
        if (!mountInfo.isEmpty())
            options.mountInfo = mountInfo.toStdString();
        BuiltinPictures::resetForTesting();
        m_test = std::make_unique<TestPlatform>(options);
    }
    ~Start()
    {
        if (VolumeChooser* chooser = findChooser())
            delete chooser;
        closeMainWindows();
        m_test.reset();
    }

    // Starts as main() does with the given choice; the main window once its open sequence has
    // finished, or null when none opened (a chooser may be showing instead).
    MainWin* start(StartChoice choice)
    {
        startProgram(choice);
        // The search for volumes runs on while the event loop turns, within its time limit.
        for (int turn = 0; turn < kStartLimitMs / 10 && !findMainWin() && !findChooser() && m_test->dialogs.messages.isEmpty(); ++turn)
            QTest::qWait(10);
        return opened();
    }
    MainWin* opened()
    {
        MainWin* window = findMainWin();
        if (!window)
            return nullptr;
        QSignalSpy finished(window, &MainWin::openSequenceFinished);
        if (!window->isIdle() && !finished.wait(kStartLimitMs))
            return nullptr;
        return waitUntilIdle(window) ? window : nullptr;
    }

    bool click(MainWin* window, QPushButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        drainEvents();
        return waitUntilIdle(window, kJobLimitMs);
    }
    bool freshBackup(MainWin* window)
    {
        MenuBar1::instance().FreshBackupMenu()->trigger();
        drainEvents();
        return waitUntilIdle(window, kJobLimitMs);
    }

    TestPlatform& test() { return *m_test; }
    QStringList privilegedStarts() const { return m_test->log.only({QStringLiteral("privileged")}); }

private:
    std::unique_ptr<TestPlatform> m_test;
};

// A demo volume's items, written once per version and copied into each mount.
QString demoContent(const QString& version)
{
    const DemoVolume& volume = pristine(version);
    return volume.isValid() ? volume.root() : QString();
}

QString releaseOf(const QString& root)
{
    const auto release = systemReleaseFromPlist(bytesOf(root + u'/' + kVersionFile));
    return release ? QStringLiteral("Mac OS X %1 (%2)").arg(release->productVersion, release->buildVersion) : QString();
}

QString productVersionOf(const QString& root)
{
    const auto release = systemReleaseFromPlist(bytesOf(root + u'/' + kVersionFile));
    return release ? release->productVersion : QString();
}

QString blkidUuid(const QString& mountPoint)
{
    // blkid's low-level probe reads the device as it is now; its cache and udev's links can name a
    // loop device's earlier file system.
    QProcess findmnt;
    findmnt.start(QStringLiteral("findmnt"), {QStringLiteral("-n"), QStringLiteral("-o"), QStringLiteral("SOURCE"), mountPoint});
    findmnt.waitForFinished(10000);
    const QString device = QString::fromLocal8Bit(findmnt.readAll()).trimmed();
    QProcess blkid;
    blkid.start(QStringLiteral("blkid"), {QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("UUID"),
                                          QStringLiteral("-o"), QStringLiteral("value"), device});
    blkid.waitForFinished(10000);
    return QString::fromLocal8Bit(blkid.readAll()).trimmed().toLower();
}

QString pathKey(const QString& root)
{
    const QByteArray canonical = QFileInfo(root).canonicalFilePath().toLocal8Bit();
    return QStringLiteral("path-") + QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex().left(16));
}

// Another build of the same system: what a system update leaves, as far as the program can tell.
bool updateBuild(const QString& root, const QString& build)
{
    QByteArray plist = bytesOf(root + u'/' + kVersionFile);
    const auto release = systemReleaseFromPlist(plist);
    if (!release)
        return false;
    plist.replace(QStringLiteral("<string>%1</string>").arg(release->buildVersion).toUtf8(),
                  QStringLiteral("<string>%1</string>").arg(build).toUtf8());
    return writeFile(root + u'/' + kVersionFile, plist);
}

// A valid art file with other pictures: another 10.8 system's, as an update or another Mac has.
const QByteArray& otherArtFile()
{
    static const QByteArray bytes = [] {
        const DemoVolume other(QStringLiteral("10.8.4"));
        return other.isValid() ? bytesOf(other.root() + u'/' + kArtFile) : QByteArray();
    }();
    return bytes;
}

// A FUSE file system whose server never answers: every look into it waits, in the kernel, until
// the test closes the device, which ends the waiting with an error. Needs root.
class SilentFuse {
public:
    explicit SilentFuse(const QString& mountPoint) : m_mountPoint(QFile::encodeName(mountPoint))
    {
        if (::geteuid() != 0) {
            m_reason = "mounting a FUSE file system needs root";
            return;
        }
        m_device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_device < 0) {
            m_reason = QByteArray("no /dev/fuse here: ") + std::strerror(errno);
            return;
        }
        const QByteArray options = "fd=" + QByteArray::number(m_device) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("silent", m_mountPoint.constData(), "fuse.silent", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
            m_reason = QByteArray("FUSE could not be mounted: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SilentFuse()
    {
        if (m_device >= 0)
            ::close(m_device);
        if (m_mounted)
            ::umount2(m_mountPoint.constData(), MNT_DETACH);
    }
    bool isValid() const { return m_mounted; }
    QByteArray reason() const { return m_reason; }

private:
    QByteArray m_mountPoint;
    QByteArray m_reason;
    int m_device = -1;
    bool m_mounted = false;
};

bool hasRed(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80)
                return true;
        }
    }
    return false;
}

QImage filledImage(QSize size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Drops a picture file on the window's login-image target and waits for its read.
bool dropImage(MainWin* window, const QString& path)
{
    const UriListDropResult result = dropUriList(window->IWNew(), fileUri(QFile::encodeName(path)) + "\r\n");
    drainEvents();
    return result.dropAccepted && waitUntilIdle(window, kJobLimitMs);
}

// What a record says of the backups of a working folder.
QString recorded(const QString& working, const QString& key)
{
    const auto strings = plistStrings(bytesOf(working + QStringLiteral("/BackupOrigin.plist")));
    return strings ? strings->value(key) : QString();
}

// A record naming the volume at root, with the build given.
QByteArray recordOf(const QString& root, const QString& build)
{
    return plistDocument({{QStringLiteral("VolumeKey"), pathKey(root)},
                          {QStringLiteral("VolumeName"), QFileInfo(root).fileName()},
                          {QStringLiteral("ProductVersion"), productVersionOf(root)},
                          {QStringLiteral("ProductBuildVersion"), build}});
}

// Nothing of a found backup's checked copies is left in the Library.
bool noFoundCopiesLeft(const QString& home)
{
    return !QFileInfo::exists(home + QStringLiteral("/Library/.com.dravik.sceneva-found"));
}

// The entries of the history beside the working folder that keep a file of this name.
QStringList keptCopies(const QString& home, const QString& fileName)
{
    const QString history = home + QStringLiteral("/Library/com.dravik.sceneva.history");
    QStringList copies;
    for (const QString& entry : QDir(history).entryList({QStringLiteral("*-") + fileName}, QDir::Dirs, QDir::Name))
        copies << history + u'/' + entry + u'/' + fileName;
    return copies;
}

} // namespace

class VolumeStartTest : public QObject {
    Q_OBJECT

private slots:
    // No Mac volume mounted: the window says so and how to mount one; a folder without a system
    // gets its message and the window stays; a folder with one starts the open sequence on it.
    void noVolumeMountedOffersAFolderOrQuit()
    {
        const DataHome data;
        TestMounts mounts;
        const QString table = mounts.folder(QStringLiteral("table")) + QStringLiteral("/mountinfo");
        QVERIFY(mounts.writeMountInfo(table, {}));
        const Scene scene(QStringLiteral("10.6"));
        QVERIFY(scene.isValid());
        const QString empty = mounts.folder(QStringLiteral("no system"));

        Start start({}, {}, table);
        start.test().dialogs.folderAnswers = {std::nullopt, empty.toStdString(), scene.root().toStdString()};
        QVERIFY(!start.start({true, true}));
        VolumeChooser* chooser = findChooser();
        QVERIFY(chooser);
        QCOMPARE(chooser->Explanation()->text(), VolumeChooser::noVolumeText());
        QVERIFY(chooser->Explanation()->text().contains(u"mount -t hfsplus -o force,rw"));
        QVERIFY(!chooser->Volumes()->isVisible());
        QVERIFY(chooser->ChooseFolderButton()->isVisible());
        QVERIFY(chooser->QuitButton()->isVisible());

        // Cancelled: nothing happens.
        QTest::mouseClick(chooser->ChooseFolderButton(), Qt::LeftButton);
        QTRY_COMPARE(start.test().dialogs.folderDialogs, 1);
        drainEvents();
        QVERIFY(findChooser());
        QVERIFY(start.test().dialogs.messages.isEmpty());
        // A folder without a system: its message, and the window stays.
        QTest::mouseClick(chooser->ChooseFolderButton(), Qt::LeftButton);
        QTRY_COMPARE(start.test().dialogs.messages.size(), 1);
        QCOMPARE(start.test().dialogs.messages.first(), VolumeChooser::noSystemText(empty));
        drainEvents();
        QCOMPARE(findChooser(), chooser);
        QVERIFY(!findMainWin());
        QCOMPARE(start.test().dialogs.quitRequests, 0);
        // A folder with one: the open sequence runs on it, with that volume's own home.
        QTest::mouseClick(chooser->ChooseFolderButton(), Qt::LeftButton);
        QTRY_VERIFY(findMainWin());
        MainWin* window = start.opened();
        QVERIFY(window);
        QVERIFY(!findChooser());
        QCOMPARE(start.test().system.volumeRoot(), fs::path(scene.root().toStdString()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Sceneva — volume (%1)").arg(productVersionOf(scene.root())));
        QCOMPARE(data.keys(), QStringList{pathKey(scene.root())});
        QVERIFY(QFileInfo::exists(data.volumes() + u'/' + pathKey(scene.root()) + u'/' + kWorking
                                  + QStringLiteral("/DefaultDesktop__Apple/DefaultDesktop.jpg")));
        QCOMPARE(start.test().dialogs.messages.size(), 1);
        QCOMPARE(start.test().dialogs.quitRequests, 0);
    }

    // A FUSE mount whose server never answers holds nothing up: alone, the chooser lists it as
    // not answering; beside a Mac volume, that volume is opened. Either way the start ends
    // within its time limit, and the test's end closes the device, which frees what still waits.
    void aFuseMountThatNeverAnswersHoldsNothingUp_data()
    {
        QTest::addColumn<bool>("besideAVolume");
        QTest::newRow("alone") << false;
        QTest::newRow("beside a volume") << true;
    }
    void aFuseMountThatNeverAnswersHoldsNothingUp()
    {
        QFETCH(bool, besideAVolume);
        const DataHome data;
        TestMounts mounts;
        const Scene scene(QStringLiteral("10.6"));
        QVERIFY(scene.isValid());
        const QString silentPoint = mounts.folder(QStringLiteral("mnt/Silent <b>Disk"));
        const QString mac = mounts.folder(QStringLiteral("mnt/Snow Leopard"));
        QStringList shown{silentPoint};
        if (besideAVolume) {
            if (const QString why = mounts.readOnlyBind(scene.root(), mac); !why.isEmpty())
                QSKIP(qPrintable(QStringLiteral("cannot make a bind mount: ") + why));
            shown << mac;
        }
        const SilentFuse silent(silentPoint);
        if (!silent.isValid())
            QSKIP(silent.reason().constData());
        const QString table = mounts.folder(QStringLiteral("table")) + QStringLiteral("/mountinfo");
        QVERIFY(mounts.writeMountInfo(table, shown));
        QVERIFY(bytesOf(table).contains(" - fuse.silent "));

        Start start({}, {}, table);
        MainWin* window = start.start({true, true});
        if (besideAVolume) {
            QVERIFY(window);
            QVERIFY(!findChooser());
            QCOMPARE(start.test().system.volumeRoot(), fs::path(mac.toStdString()));
            return;
        }
        QVERIFY(!window);
        VolumeChooser* chooser = findChooser();
        QVERIFY(chooser);
        QVERIFY(chooser->Explanation()->text().startsWith(VolumeChooser::noVolumeText()));
        QVERIFY(chooser->Volumes()->isVisible());
        QCOMPARE(chooser->Volumes()->topLevelItemCount(), 1);
        const QTreeWidgetItem* row = chooser->Volumes()->topLevelItem(0);
        QCOMPARE(row->text(0), QStringLiteral("Silent <b>Disk"));
        QCOMPARE(row->text(1), VolumeChooser::notAnsweredText());
        QCOMPARE(row->text(2), silentPoint);
        // It cannot be opened, and nothing was asked of the user.
        QVERIFY(!(row->flags() & Qt::ItemIsEnabled));
        QVERIFY(!chooser->OpenButton()->isVisible());
        QVERIFY(start.test().dialogs.messages.isEmpty());
        // Chosen as a folder, it is given up on the same way, and the window stays.
        start.test().dialogs.folderAnswers = {silentPoint.toStdString()};
        QTest::mouseClick(chooser->ChooseFolderButton(), Qt::LeftButton);
        QTRY_COMPARE(start.test().dialogs.messages, QStringList{VolumeChooser::notAnsweredFolderText(silentPoint)});
        QCOMPARE(findChooser(), chooser);
        QVERIFY(!findMainWin());
    }

    // Names from volumes are text: markup is not rendered, a bidirectional override or a line
    // break is shown as an escape, a long name is elided in its middle with the whole of it in
    // the tooltip and leaves the other columns in sight, and a padded version is not served.
    void hostileNamesStayText()
    {
        const QString markup = QStringLiteral("<h1><font color=\"#ff0000\">PASSWORD EXPIRED</font></h1>");
        // Shown as "Macintosh HD" by a right-to-left override, if it were not escaped.
        const QString override = QString(QChar(0x202e)) + QStringLiteral("DH hsotnicaM");
        const QString longName = QString(250, u'x');
        SystemRelease release{QStringLiteral("10.8.2"), QStringLiteral("12C60\n<b>x</b>")};
        std::vector<VolumeCandidate> candidates;
        for (const QString& name : {markup, override, longName, QStringLiteral("two\nlines")})
            candidates.push_back(VolumeCandidate{("/media/" + name).toStdString(), name, release, FileSystemState{1 << 30, false}});
        // Gone with the test, also when a check fails half-way.
        const std::unique_ptr<VolumeChooser> owned(new VolumeChooser(std::move(candidates)));
        VolumeChooser* chooser = owned.get();
        chooser->setAttribute(Qt::WA_DeleteOnClose, false);
        chooser->show();
        QVERIFY(QTest::qWaitForWindowExposed(chooser));

        QCOMPARE(chooser->Explanation()->textFormat(), Qt::PlainText);
        QTreeWidget* rows = chooser->Volumes();
        QCOMPARE(rows->topLevelItem(0)->text(0), markup);
        QCOMPARE(rows->topLevelItem(1)->text(0), QStringLiteral("\\xe2\\x80\\xaeDH hsotnicaM"));
        QCOMPARE(rows->topLevelItem(1)->text(2), QStringLiteral("/media/\\xe2\\x80\\xaeDH hsotnicaM"));
        QCOMPARE(rows->topLevelItem(3)->text(0), QStringLiteral("two\\nlines"));
        QCOMPARE(rows->topLevelItem(3)->text(1), QStringLiteral("Mac OS X 10.8.2 (12C60\\n<b>x</b>)"));
        // The long name: the whole of it in the tooltip, elided in the middle on screen.
        QVERIFY(rows->topLevelItem(2)->toolTip(0).contains(longName));
        QCOMPARE(rows->textElideMode(), Qt::ElideMiddle);
        QHeaderView* header = rows->header();
        QVERIFY(header->sectionSize(0) < 250);
        // Every other column still starts in sight.
        QVERIFY2(header->sectionViewportPosition(4) < rows->viewport()->width(),
                 qPrintable(QStringLiteral("%1 >= %2").arg(header->sectionViewportPosition(4)).arg(rows->viewport()->width())));
        // What it looks like: the markup is not rendered red.
        QVERIFY(!hasRed(chooser->grab().toImage()));

        // A version padded with line breaks is not one the program serves.
        const Scene scene(QStringLiteral("10.8"));
        QVERIFY(scene.isValid());
        QByteArray plist = bytesOf(scene.root() + u'/' + kVersionFile);
        QVERIFY(plist.contains("<string>10.8"));
        HostVolumes volumes;
        QVERIFY(VolumeFinder::probe(scene.root().toStdString(), volumes));
        plist.replace("<string>10.8", "<string>\n\n10.8");
        QVERIFY(writeFile(scene.root() + u'/' + kVersionFile, plist));
        QVERIFY(!VolumeFinder::probe(scene.root().toStdString(), volumes));
    }

    void quitInTheChooserEndsTheProgram()
    {
        const DataHome data;
        TestMounts mounts;
        const QString table = mounts.folder(QStringLiteral("table")) + QStringLiteral("/mountinfo");
        QVERIFY(mounts.writeMountInfo(table, {}));
        Start start({}, {}, table);
        QVERIFY(!start.start({true, true}));
        QVERIFY(findChooser());
        QTest::mouseClick(findChooser()->QuitButton(), Qt::LeftButton);
        drainEvents();
        QCOMPARE(start.test().dialogs.quitRequests, 1);
        QVERIFY(!findChooser());
        QVERIFY(!findMainWin());
        QVERIFY(data.keys().isEmpty());
    }

    // One Mac volume mounted: the program starts on it without asking, keyed by its UUID.
    void oneVolumeMountedIsOpenedAtOnce()
    {
        const DataHome data;
        TestMounts mounts;
        const QString content = demoContent(QStringLiteral("10.8"));
        QVERIFY(!content.isEmpty());
        const QString mac = mounts.folder(QStringLiteral("mnt/Macintosh HD"));
        if (const QString why = mounts.ext4(content, mac); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot mount an ext4 image: ") + why));
        const QString table = mounts.folder(QStringLiteral("table")) + QStringLiteral("/mountinfo");
        QVERIFY(mounts.writeMountInfo(table, {mac}));

        Start start({}, {}, table);
        MainWin* window = start.start({true, true});
        QVERIFY(window);
        QVERIFY(!findChooser());
        QCOMPARE(start.test().system.volumeRoot(), fs::path(mac.toStdString()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Sceneva — Macintosh HD (%1)").arg(productVersionOf(mac)));
        const QString uuid = blkidUuid(mac);
        QVERIFY(!uuid.isEmpty());
        QCOMPARE(data.keys(), QStringList{QStringLiteral("uuid-") + uuid});
        const QString working = data.volumes() + QStringLiteral("/uuid-") + uuid + u'/' + kWorking;
        QCOMPARE(bytesOf(working + QStringLiteral("/DefaultDesktop__Apple/SArtFile.bin")), bytesOf(mac + u'/' + kArtFile));
        QVERIFY(QFileInfo::exists(data.volumes() + QStringLiteral("/uuid-") + uuid + QStringLiteral("/Library/")
                                  + QString::fromLatin1(HomeLock::FileName)));
        QVERIFY(start.test().dialogs.messages.isEmpty());

        // A change reaches the volume that was found, not the folder the program was started on.
        const QByteArray own = bytesOf(mac + u'/' + kArtFile);
        QVERIFY(!otherArtFile().isEmpty());
        QVERIFY(writeFile(mac + u'/' + kArtFile, otherArtFile()));
        QVERIFY(start.click(window, window->ResetButton()));
        QVERIFY2(start.test().dialogs.messages.isEmpty(), qPrintable(start.test().dialogs.messages.join(u'|')));
        QCOMPARE(start.privilegedStarts().size(), 1);
        QCOMPARE(bytesOf(mac + u'/' + kArtFile), own);
    }

    // Two mounted, one read-only: a row for each with its name, system, mount point, free space
    // and access; the chosen one is opened, and changing it is refused before any password.
    void twoVolumesMountedAreChosenFrom()
    {
        const DataHome data;
        TestMounts mounts;
        const QString lion = demoContent(QStringLiteral("10.8"));
        const QString snow = demoContent(QStringLiteral("10.6"));
        QVERIFY(!lion.isEmpty() && !snow.isEmpty());
        const QString mac = mounts.folder(QStringLiteral("mnt/Macintosh HD"));
        const QString old = mounts.folder(QStringLiteral("mnt/Old Mac"));
        if (const QString why = mounts.ext4(lion, mac); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot mount an ext4 image: ") + why));
        if (const QString why = mounts.squashfs(snow, old); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot mount a squashfs image: ") + why));
        const QString table = mounts.folder(QStringLiteral("table")) + QStringLiteral("/mountinfo");
        QVERIFY(mounts.writeMountInfo(table, {mac, old}));

        Start start({}, {}, table);
        QVERIFY(!start.start({true, true}));
        VolumeChooser* chooser = findChooser();
        QVERIFY(chooser);
        QTreeWidget* rows = chooser->Volumes();
        QCOMPARE(rows->topLevelItemCount(), 2);
        const QStringList expected[] = {{QStringLiteral("Macintosh HD"), releaseOf(mac), mac, QString(), QStringLiteral("Writable")},
                                        {QStringLiteral("Old Mac"), releaseOf(old), old, QString(), QStringLiteral("Read-only")}};
        for (int row = 0; row < 2; ++row) {
            const QTreeWidgetItem* item = rows->topLevelItem(row);
            for (int column : {0, 1, 2, 4})
                QCOMPARE(item->text(column), expected[row][column]);
            QVERIFY(!item->text(3).isEmpty() && item->text(3) != u"?");
        }
        QVERIFY(expected[0][1].startsWith(u"Mac OS X 10.8"));
        QVERIFY(!findMainWin());

        rows->setCurrentItem(rows->topLevelItem(1));
        QTest::mouseClick(chooser->OpenButton(), Qt::LeftButton);
        MainWin* window = start.opened();
        QVERIFY(window);
        QVERIFY(!findChooser());
        QCOMPARE(start.test().system.volumeRoot(), fs::path(old.toStdString()));
        QCOMPARE(window->windowTitle(), QStringLiteral("Sceneva — Old Mac (%1)").arg(productVersionOf(old)));
        // The backup of a read-only volume is taken all the same: it goes to the home.
        QVERIFY(start.test().dialogs.messages.isEmpty());

        const QByteArray image = bytesOf(old + u'/' + kJpegImage);
        start.test().log.entries.clear();
        QVERIFY(start.click(window, window->ResetButton()));
        QCOMPARE(start.test().dialogs.messages.size(), 1);
        const QString message = start.test().dialogs.messages.first();
        QVERIFY2(message.contains(u"“Old Mac” is mounted read-only"), qPrintable(message));
        QVERIFY2(message.contains(u"sudo mount -o remount,rw "), qPrintable(message));
        QCOMPARE(start.privilegedStarts(), QStringList());
        QCOMPARE(bytesOf(old + u'/' + kJpegImage), image);
        QVERIFY(window->PWheel()->isHidden());
    }

    // Two volumes, the default home: each keeps its own backups, and each restore gives back that
    // volume's own art file. Each volume is locked alone, so both can be open at once.
    void twoVolumesKeepTheirOwnBackups()
    {
        const DataHome data;
        TestMounts mounts;
        const QString content = demoContent(QStringLiteral("10.8"));
        QVERIFY(!content.isEmpty() && !otherArtFile().isEmpty());
        const QString a = mounts.folder(QStringLiteral("mnt/A"));
        const QString b = mounts.folder(QStringLiteral("mnt/B"));
        for (const QString& mountPoint : {a, b}) {
            if (const QString why = mounts.ext4(content, mountPoint); !why.isEmpty())
                QSKIP(qPrintable(QStringLiteral("cannot mount an ext4 image: ") + why));
        }
        // B's art file differs from A's, as two Macs' do.
        QVERIFY(writeFile(b + u'/' + kArtFile, otherArtFile()));
        const QByteArray ownArt[] = {bytesOf(a + u'/' + kArtFile), bytesOf(b + u'/' + kArtFile)};
        QVERIFY(ownArt[0] != ownArt[1]);
        const QString table = mounts.folder(QStringLiteral("table")) + QStringLiteral("/mountinfo");
        QVERIFY(mounts.writeMountInfo(table, {a, b}));

        const QString roots[] = {a, b};
        for (int i = 0; i < 2; ++i) {
            Start first(roots[i], {}, table);
            QVERIFY(first.start({false, true}));
        }
        const QStringList keys = data.keys();
        QCOMPARE(keys, sorted({QStringLiteral("uuid-") + blkidUuid(a), QStringLiteral("uuid-") + blkidUuid(b)}));

        for (int i = 0; i < 2; ++i) {
            const QString home = data.volumes() + QStringLiteral("/uuid-") + blkidUuid(roots[i]);
            QCOMPARE(bytesOf(home + u'/' + kWorking + QStringLiteral("/DefaultDesktop__Apple/SArtFile.bin")), ownArt[i]);
            // The other volume's program holds its own home; this one starts regardless.
            HomeLock other;
            const QString otherHome = data.volumes() + QStringLiteral("/uuid-") + blkidUuid(roots[1 - i]);
            QCOMPARE(other.claim((otherHome + QStringLiteral("/Library")).toStdString()), HomeLock::Result::Claimed);
            // An install changed the art file since.
            QVERIFY(writeFile(roots[i] + u'/' + kArtFile, ownArt[1 - i]));
            Start start(roots[i], {}, table);
            MainWin* window = start.start({false, true});
            QVERIFY(window);
            QVERIFY(start.test().dialogs.messages.isEmpty());
            QVERIFY(start.click(window, window->ResetButton()));
            QCOMPARE(start.test().dialogs.messages, QStringList());
            QCOMPARE(start.privilegedStarts().size(), 1);
            QCOMPARE(bytesOf(roots[i] + u'/' + kArtFile), ownArt[i]);
        }
    }

    // A backup from another volume (a home shared by --home) is never put back: the restore says
    // where it came from and what is found now, before any password, and changes nothing. One
    // from another build (a system update) is put back only by choice: the image, which the
    // update changed, asks, naming both builds; the logo, which it did not change, is restored
    // as usual. The fresh backup then takes the current artwork, keeping the old backups aside.
    void aBackupOfAnotherVolumeOrBuildIsNeverRestoredUnasked_data()
    {
        QTest::addColumn<bool>("sharedHome");
        QTest::newRow("shared home, another volume") << true;
        QTest::newRow("same volume, another build") << false;
    }
    void aBackupOfAnotherVolumeOrBuildIsNeverRestoredUnasked()
    {
        QFETCH(bool, sharedHome);
        const Scene first(QStringLiteral("10.8"));
        const Scene second(QStringLiteral("10.8"));
        QVERIFY(first.isValid() && second.isValid() && !otherArtFile().isEmpty());
        const QString home = first.home();
        const QString root = sharedHome ? second.root() : first.root();
        {
            Start start(first.root(), home);
            QVERIFY(start.start({}));
        }
        const QByteArray oldArt = bytesOf(first.root() + u'/' + kArtFile);
        const QString oldRelease = releaseOf(first.root());
        // The volume found now has its own art file: another Mac's, or the update's.
        QVERIFY(writeFile(root + u'/' + kArtFile, otherArtFile()));
        if (!sharedHome)
            QVERIFY(updateBuild(root, QStringLiteral("12F99")));
        const QByteArray ownArt = bytesOf(root + u'/' + kArtFile);
        const QStringList systemBefore = digest(root);

        Start start(root, home);
        MainWin* window = start.start({});
        QVERIFY(window);
        QCOMPARE(start.test().dialogs.messages, QStringList());
        // The current artwork is shown, and the old backup is left as it was.
        QCOMPARE(bytesOf(first.working(QStringLiteral("DefaultDesktop__Temp/SArtFile.bin"))), ownArt);
        QCOMPARE(bytesOf(first.working(QStringLiteral("DefaultDesktop__Apple/SArtFile.bin"))), oldArt);

        start.test().log.entries.clear();
        for (int tab : {0, 1}) {
            window->TabMenu()->setCurrentIndex(tab);
            QVERIFY(start.click(window, window->ResetButton()));
        }
        if (sharedHome) {
            QCOMPARE(start.test().dialogs.messages.size(), 2);
            const QString message = start.test().dialogs.messages.first();
            QCOMPARE(start.test().dialogs.messages.last(), message);
            QVERIFY2(message.contains(QStringLiteral("The backup came from: “volume” (%1), %2").arg(pathKey(first.root()), oldRelease)),
                     qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("Found now: “volume” (%1), %2").arg(pathKey(root), releaseOf(root))),
                     qPrintable(message));
            QCOMPARE(start.privilegedStarts(), QStringList());
        } else {
            QCOMPARE(start.test().dialogs.messages, QStringList());
            QCOMPARE(start.test().dialogs.questions.size(), 1);
            const QString question = start.test().dialogs.questions.first();
            QVERIFY2(question.contains(QStringLiteral("12F99")) && question.contains(oldRelease.section(u'(', 1).chopped(1)),
                     qPrintable(question));
            // Only the logo's copy, of the bytes it has already.
            QCOMPARE(start.privilegedStarts().size(), 1);
            start.test().dialogs.questions.clear();
        }
        QCOMPARE(digest(root), systemBefore);
        QVERIFY(window->PWheel()->isHidden());

        // Declined, the fresh backup changes nothing.
        const QStringList libraryBefore = digest(home + QStringLiteral("/Library"));
        start.test().dialogs.confirmAnswers = {false};
        QVERIFY(start.freshBackup(window));
        QCOMPARE(start.test().dialogs.questions, QStringList{freshBackupQuestion()});
        QCOMPARE(digest(home + QStringLiteral("/Library")), libraryBefore);

        // Confirmed, it backs up the current artwork and keeps the old backups aside.
        start.test().dialogs.confirmAnswers = {true};
        QVERIFY(start.freshBackup(window));
        const QStringList aside = QDir(home + QStringLiteral("/Library"))
                                      .entryList({QStringLiteral("com.dravik.sceneva-*")}, QDir::Dirs);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^com\\.dravik\\.sceneva-\\d{4}-\\d\\d-\\d\\d-\\d{6}$")).match(aside.first()).hasMatch(),
                 qPrintable(aside.first()));
        const QString kept = home + QStringLiteral("/Library/") + aside.first();
        QCOMPARE(bytesOf(kept + QStringLiteral("/DefaultDesktop__Apple/SArtFile.bin")), oldArt);
        QVERIFY(QFileInfo::exists(kept + QStringLiteral("/DefaultLogo__Apple/appleLinen.png")));
        QVERIFY(QFileInfo::exists(kept + QStringLiteral("/BackupOrigin.plist")));
        QCOMPARE(bytesOf(first.working(QStringLiteral("DefaultDesktop__Apple/SArtFile.bin"))), ownArt);
        // The preview unpacked the art file into the new working folder, for the installs.
        QVERIFY(QFileInfo::exists(first.working(QStringLiteral("DefaultDesktop__Temp/files/272-2.png"))));

        // Now a restore puts back this system's own artwork.
        QVERIFY(writeFile(root + u'/' + kArtFile, oldArt));
        start.test().log.entries.clear();
        start.test().dialogs.messages.clear();
        window->TabMenu()->setCurrentIndex(0);
        QVERIFY(start.click(window, window->ResetButton()));
        QCOMPARE(start.test().dialogs.messages, QStringList());
        QCOMPARE(start.privilegedStarts().size(), 1);
        QCOMPARE(bytesOf(root + u'/' + kArtFile), ownArt);
    }

    // First start, a system update that brings its own art file, then an install: the update's
    // art file is kept in the history before the install replaces it. A restore then asks, as
    // the backup is the older build's: cancelled it changes nothing, chosen it gives back the
    // older build's bytes. A fresh backup taken over the installed picture backs up the update's
    // art file from the history, not the picture.
    void anUpdateThenAnInstallKeepsTheUpdatesArtFile()
    {
        const Scene scene(QStringLiteral("10.8"));
        QVERIFY(scene.isValid() && !otherArtFile().isEmpty());
        const QString artFile = scene.root() + u'/' + kArtFile;
        {
            Start start(scene.root(), scene.home());
            QVERIFY(start.start({}));
        }
        const QByteArray firstArt = bytesOf(artFile);
        const QString firstBuild = releaseOf(scene.root()).section(u'(', 1).chopped(1);
        QVERIFY(writeFile(artFile, otherArtFile()));
        QVERIFY(updateBuild(scene.root(), QStringLiteral("12F99")));

        Start start(scene.root(), scene.home());
        MainWin* window = start.start({});
        QVERIFY(window);
        const QString picture = scene.scratch(QStringLiteral("new.jpg"));
        QVERIFY(writeFile(picture, encodedImage(filledImage(QSize(800, 500), Qt::darkMagenta), "JPEG")));
        QVERIFY(dropImage(window, picture));
        QVERIFY(start.click(window, window->SetButton()));
        QCOMPARE(start.test().dialogs.messages, QStringList());
        const QByteArray installed = bytesOf(artFile);
        QVERIFY(installed != otherArtFile() && installed != firstArt);
        const QStringList kept = keptCopies(scene.home(), QStringLiteral("SArtFile.bin"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(kept.first()), otherArtFile());
        QVERIFY(kept.first().contains(QStringLiteral("-12F99-")));

        start.test().log.entries.clear();
        start.test().dialogs.confirmAnswers = {false};
        QVERIFY(start.click(window, window->ResetButton()));
        QCOMPARE(start.test().dialogs.questions.size(), 1);
        const QString question = start.test().dialogs.questions.first();
        QVERIFY2(question.contains(firstBuild) && question.contains(QStringLiteral("12F99")), qPrintable(question));
        QCOMPARE(start.privilegedStarts(), QStringList());
        QCOMPARE(bytesOf(artFile), installed);
        QVERIFY(window->PWheel()->isHidden());

        start.test().dialogs.confirmAnswers = {true};
        QVERIFY(start.click(window, window->ResetButton()));
        QCOMPARE(start.privilegedStarts().size(), 1);
        QCOMPARE(bytesOf(artFile), firstArt);
        // The installed picture was kept too before the restore replaced it.
        QCOMPARE(keptCopies(scene.home(), QStringLiteral("SArtFile.bin")).size(), 2);

        // The picture installed again, then a fresh backup: the update's art file is the original.
        QVERIFY(dropImage(window, picture));
        QVERIFY(start.click(window, window->SetButton()));
        QVERIFY(bytesOf(artFile) != firstArt && bytesOf(artFile) != otherArtFile());
        start.test().dialogs.confirmAnswers = {true};
        QVERIFY(start.freshBackup(window));
        QCOMPARE(bytesOf(scene.working(QStringLiteral("DefaultDesktop__Apple/SArtFile.bin"))), otherArtFile());
    }

    // A working folder from a build that kept no record becomes the volume's it is opened on:
    // its restore works there, and a build change later is caught.
    void aFolderWithoutARecordIsAdopted()
    {
        const Scene scene(QStringLiteral("10.6"));
        QVERIFY(scene.isValid());
        {
            Start start(scene.root(), scene.home());
            QVERIFY(start.start({}));
        }
        const QString record = scene.working(QStringLiteral("BackupOrigin.plist"));
        QVERIFY(QFile::remove(record));
        {
            Start start(scene.root(), scene.home());
            MainWin* window = start.start({});
            QVERIFY(window);
            const auto strings = plistStrings(bytesOf(record));
            QVERIFY(strings);
            QCOMPARE(strings->value(QStringLiteral("VolumeKey")), pathKey(scene.root()));
            QCOMPARE(strings->value(QStringLiteral("ProductVersion")), productVersionOf(scene.root()));
            QCOMPARE(strings->value(QStringLiteral("Taken")), QStringLiteral("adopted"));
            QVERIFY(start.click(window, window->ResetButton()));
            QCOMPARE(start.test().dialogs.messages, QStringList());
            QCOMPARE(start.privilegedStarts().size(), 1);
        }
        // An update with a login image of its own: the restore asks before it puts the older
        // build's back.
        QVERIFY(updateBuild(scene.root(), QStringLiteral("10K999")));
        QVERIFY(writeFile(scene.root() + QStringLiteral("/System/Library/CoreServices/DefaultDesktop.jpg"),
                          encodedImage(filledImage(QSize(64, 40), Qt::darkCyan), "JPEG")));
        Start start(scene.root(), scene.home());
        MainWin* window = start.start({});
        QVERIFY(window);
        QVERIFY(start.click(window, window->ResetButton()));
        QCOMPARE(start.test().dialogs.messages, QStringList());
        QCOMPARE(start.test().dialogs.questions.size(), 1);
        QVERIFY(start.test().dialogs.questions.first().contains(u"10K999"));
        QCOMPARE(start.privilegedStarts(), QStringList());
    }

    // A backup the program on the Mac left in a user's Library on the volume, while a picture
    // installed since is on the system: the first start offers it once, naming where it is.
    // Used, it is copied (the source stays as it was) and a restore gives back the Mac's
    // original, not the picture; refused, the first start backs up what the system shows now.
    // One from another build, a link out of the volume, an oversized or a damaged file is not
    // offered at all.
    void aBackupOnTheVolumeIsOfferedOnce_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("offered");
        QTest::newRow("used") << QStringLiteral("10.8") << QStringLiteral("whole") << true << true;
        QTest::newRow("refused") << QStringLiteral("10.8") << QStringLiteral("whole") << false << true;
        QTest::newRow("earlier version's image") << QStringLiteral("10.6") << QStringLiteral("earlier version") << true << true;
        QTest::newRow("another build's") << QStringLiteral("10.8") << QStringLiteral("another build") << true << false;
        QTest::newRow("another volume's") << QStringLiteral("10.8") << QStringLiteral("another volume") << true << false;
        QTest::newRow("a link out of the volume") << QStringLiteral("10.8") << QStringLiteral("link out") << true << false;
        QTest::newRow("a link to the system's file") << QStringLiteral("10.8") << QStringLiteral("link in") << true << false;
        QTest::newRow("an oversized file") << QStringLiteral("10.8") << QStringLiteral("oversized") << true << false;
        QTest::newRow("a damaged art file") << QStringLiteral("10.8") << QStringLiteral("damaged") << true << false;
    }
    void aBackupOnTheVolumeIsOfferedOnce()
    {
        QFETCH(QString, version);
        QFETCH(QString, found);
        QFETCH(bool, answer);
        QFETCH(bool, offered);
        const Scene scene(version);
        QVERIFY(scene.isValid() && !otherArtFile().isEmpty());
        const Generation& generation = scene.generation();
        const QString imageFile = scene.system(generation.image);
        const QByteArray original = bytesOf(imageFile);
        const QByteArray originalLogo = bytesOf(scene.system(generation.logo));
        const QByteArray installed = generation.usesArtFile()
                                         ? otherArtFile()
                                         : encodedImage(filledImage(QSize(64, 40), Qt::darkCyan), "JPEG");
        QVERIFY(writeFile(imageFile, installed));
        const bool earlier = found == u"earlier version";
        const QString folder = scene.system(earlier ? QStringLiteral("Users/alice/Library/Preferences/com.dravik.Prefs")
                                                    : QStringLiteral("Users/alice/Library/com.dravik.sceneva"));
        const QString foundImage = folder + QStringLiteral("/DefaultDesktop__Apple/") + fileName(generation.image);
        QVERIFY(writeFile(foundImage, original));
        if (!earlier)
            QVERIFY(writeFile(folder + QStringLiteral("/DefaultLogo__Apple/") + fileName(generation.logo), originalLogo));
        if (found == u"another build")
            QVERIFY(writeFile(folder + QStringLiteral("/BackupOrigin.plist"), recordOf(scene.root(), QStringLiteral("9Z999"))));
        if (found == u"another volume") {
            QByteArray record = recordOf(scene.root(), releaseOf(scene.root()).section(u'(', 1).chopped(1));
            record.replace(pathKey(scene.root()).toUtf8(), "uuid-another-volume").replace("<string>volume</string>", "<string>Other</string>");
            QVERIFY(writeFile(folder + QStringLiteral("/BackupOrigin.plist"), record));
        }
        if (found == u"link out") {
            // A whole art file, but outside the volume: resolved inside it, the link leads nowhere.
            const QString outside = scene.scratch(QStringLiteral("outside/SArtFile.bin"));
            QVERIFY(writeFile(outside, original));
            QVERIFY(QFile::remove(foundImage));
            QVERIFY(QFile::link(outside, foundImage));
        }
        if (found == u"link in") {
            // Inside the volume, to the art file installed: no backup, whatever it holds.
            QVERIFY(QFile::remove(foundImage));
            QVERIFY(QFile::link(QStringLiteral("/") + generation.image, foundImage));
        }
        if (found == u"oversized")
            QVERIFY(QFile::resize(foundImage, kMaxVolumeFileBytes + 1));
        if (found == u"damaged")
            QVERIFY(writeFile(foundImage, original.left(original.size() / 2)));
        // Not read whole for nothing: the oversized file is never copied.
        const bool oversized = found == u"oversized";
        const QStringList sourceBefore = oversized ? QStringList() : digest(folder);

        Start start(scene.root(), scene.home());
        start.test().dialogs.offerAnswers = {answer};
        MainWin* window = start.start({});
        QVERIFY(window);
        QCOMPARE(start.test().dialogs.messages, QStringList());
        QCOMPARE(start.test().dialogs.offers.size(), offered ? 1 : 0);
        if (offered)
            QVERIFY2(start.test().dialogs.offers.first().contains(folder), qPrintable(start.test().dialogs.offers.first()));
        const bool adopted = offered && answer;
        QCOMPARE(bytesOf(scene.imageBackup()), adopted ? original : installed);
        QCOMPARE(bytesOf(scene.logoBackup()), originalLogo);
        QCOMPARE(recorded(scene.working(), QStringLiteral("Taken")), adopted ? QStringLiteral("adopted") : QStringLiteral("first start"));
        QCOMPARE(recorded(scene.working(), QStringLiteral("AdoptedFrom")), adopted ? folder : QString());
        if (!oversized)
            QCOMPARE(digest(folder), sourceBefore);
        QVERIFY(noFoundCopiesLeft(scene.home()));

        QVERIFY(start.click(window, window->ResetButton()));
        QCOMPARE(start.test().dialogs.messages, QStringList());
        QCOMPARE(bytesOf(imageFile), adopted ? original : installed);
    }

    // A volume keyed by its path (a folder, a bind mount, an image's FUSE mount) that is mounted
    // at another place gets another home; its first start there finds the first home by that
    // home's record and offers its backups, taken before a picture was installed. The working
    // folder an earlier build kept in the account's own Library is offered the same way. Either
    // is copied, and stays as it was.
    void aVolumeFindsItsBackupsInOtherHomes_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("mounted at another place") << true;
        QTest::newRow("an earlier build's Library") << false;
    }
    void aVolumeFindsItsBackupsInOtherHomes()
    {
        QFETCH(bool, moved);
        const DataHome data;
        const Scene scene(QStringLiteral("10.8"));
        QVERIFY(scene.isValid() && !otherArtFile().isEmpty());
        const QByteArray original = bytesOf(scene.system(kArtFile));
        const QString firstKey = pathKey(scene.root());
        QString foundFolder;
        QString account;
        if (moved) {
            Start first(scene.root(), {});
            QVERIFY(first.start({false, true}));
            foundFolder = data.volumes() + u'/' + firstKey + u'/' + kWorking;
        } else {
            account = scene.scratch(QStringLiteral("account"));
            foundFolder = account + u'/' + kWorking;
            QVERIFY(writeFile(foundFolder + QStringLiteral("/DefaultDesktop__Apple/SArtFile.bin"), original));
            QVERIFY(writeFile(foundFolder + QStringLiteral("/DefaultLogo__Apple/appleLinen.png"), bytesOf(scene.system(kLinenLogo))));
        }
        QCOMPARE(bytesOf(foundFolder + QStringLiteral("/DefaultDesktop__Apple/SArtFile.bin")), original);
        const QStringList foundBefore = digest(foundFolder);
        QVERIFY(writeFile(scene.system(kArtFile), otherArtFile()));
        QString root = scene.root();
        if (moved) {
            root = scene.scratch(QStringLiteral("elsewhere/volume"));
            QVERIFY(QDir().mkpath(scene.scratch(QStringLiteral("elsewhere"))));
            QVERIFY(QDir().rename(scene.root(), root));
        }

        Start start(root, account);
        start.test().dialogs.offerAnswers = {true};
        MainWin* window = start.start({false, true});
        QVERIFY(window);
        QCOMPARE(start.test().dialogs.offers.size(), 1);
        QVERIFY2(start.test().dialogs.offers.first().contains(foundFolder), qPrintable(start.test().dialogs.offers.first()));
        const QString home = data.volumes() + u'/' + pathKey(root);
        QVERIFY(pathKey(root) != firstKey || !moved);
        QCOMPARE(bytesOf(home + u'/' + kWorking + QStringLiteral("/DefaultDesktop__Apple/SArtFile.bin")), original);
        QCOMPARE(recorded(home + u'/' + kWorking, QStringLiteral("VolumeKey")), pathKey(root));
        QVERIFY(start.click(window, window->ResetButton()));
        QCOMPARE(start.test().dialogs.messages, QStringList());
        QCOMPARE(bytesOf(root + u'/' + kArtFile), original);
        QCOMPARE(digest(foundFolder), foundBefore);
    }

    // Copies of one disk (dd keeps the UUID) are marked as such beside each other in the chooser;
    // a volume of its own is not.
    void copiesOfOneDiskAreMarked()
    {
        const SystemRelease release{QStringLiteral("10.8.2"), QStringLiteral("12C60")};
        std::vector<VolumeCandidate> candidates;
        const std::pair<const char*, const char*> volumes[] = {
            {"/media/a/Macintosh HD", "uuid-1234"}, {"/media/b/Macintosh HD", "uuid-1234"}, {"/media/Other", "uuid-9999"}};
        for (const auto& [root, key] : volumes) {
            VolumeCandidate candidate{root, QStringLiteral("Macintosh HD"), release, FileSystemState{1 << 30, false}};
            candidate.key = QString::fromLatin1(key);
            candidates.push_back(std::move(candidate));
        }
        VolumeFinder::markSameUuid(candidates);
        const std::unique_ptr<VolumeChooser> owned(new VolumeChooser(std::move(candidates)));
        owned->setAttribute(Qt::WA_DeleteOnClose, false);
        const QTreeWidget* rows = owned->Volumes();
        QCOMPARE(rows->topLevelItem(0)->text(4), QStringLiteral("Writable; same UUID as /media/b/Macintosh HD"));
        QCOMPARE(rows->topLevelItem(1)->text(4), QStringLiteral("Writable; same UUID as /media/a/Macintosh HD"));
        QVERIFY(rows->topLevelItem(1)->toolTip(4).contains(u"share one working"));
        QCOMPARE(rows->topLevelItem(2)->text(4), QStringLiteral("Writable"));
    }

    // A disk and its copy made with dd, both mounted: the chooser marks each as the other's copy,
    // as the file systems themselves tell it, and the home that the copies share is named.
    void realCopiesOfOneDiskAreMarked()
    {
        const DataHome data;
        TestMounts mounts;
        const QString content = demoContent(QStringLiteral("10.8"));
        QVERIFY(!content.isEmpty());
        const QString first = mounts.folder(QStringLiteral("a/Macintosh HD"));
        const QString second = mounts.folder(QStringLiteral("b/Macintosh HD"));
        if (const QString why = mounts.ext4Copies(content, first, second); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot mount two ext4 images: ") + why));
        QCOMPARE(blkidUuid(first), blkidUuid(second));
        const QString table = mounts.folder(QStringLiteral("table")) + QStringLiteral("/mountinfo");
        QVERIFY(mounts.writeMountInfo(table, {first, second}));

        Start start({}, {}, table);
        QVERIFY(!start.start({true, true}));
        VolumeChooser* chooser = findChooser();
        QVERIFY(chooser);
        const QTreeWidget* rows = chooser->Volumes();
        QCOMPARE(rows->topLevelItemCount(), 2);
        QStringList marks;
        for (int i = 0; i < rows->topLevelItemCount(); ++i)
            marks << rows->topLevelItem(i)->text(2) + u'|' + rows->topLevelItem(i)->text(4);
        marks.sort();
        QCOMPARE(marks, QStringList({first + QStringLiteral("|Writable; same UUID as ") + second,
                                     second + QStringLiteral("|Writable; same UUID as ") + first}));
        QVERIFY(start.test().dialogs.messages.isEmpty());
    }

    // A read-only volume: an install and the no-logo job each say so, name the volume and how
    // to remount it, before any password; nothing runs and nothing changes.
    void aReadOnlyVolumeIsNamedBeforeAnyPassword()
    {
        TestMounts mounts;
        const Scene scene(QStringLiteral("10.6"));
        QVERIFY(scene.isValid());
        const QString mountPoint = mounts.folder(QStringLiteral("mnt/Snow Leopard"));
        if (const QString why = mounts.readOnlyBind(scene.root(), mountPoint); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot make a read-only bind mount: ") + why));
        const QString picture = mounts.folder(QStringLiteral("pictures")) + QStringLiteral("/new.jpg");
        QImage image(640, 400, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 160));
        QVERIFY(image.save(picture, "JPEG"));

        Start start(mountPoint, scene.home());
        MainWin* window = start.start({});
        QVERIFY(window);
        QCOMPARE(start.test().dialogs.messages, QStringList());
        const QStringList before = digest(mountPoint);
        start.test().log.entries.clear();

        QVERIFY(awaitTask(window->IWNew_DropObject(FileHandle(picture.toStdString())), kJobLimitMs));
        QVERIFY(window->SetButton()->isEnabled());
        QVERIFY(start.click(window, window->SetButton()));
        window->TabMenu()->setCurrentIndex(1);
        QVERIFY(start.click(window, window->ButtonNoLogo()));

        const QStringList messages = start.test().dialogs.messages;
        QCOMPARE(messages.size(), 2);
        for (const QString& message : messages) {
            QVERIFY2(message.contains(u"The volume “Snow Leopard” is mounted read-only"), qPrintable(message));
            QVERIFY2(message.contains(u"sudo mount -o remount,bind,rw "), qPrintable(message));
        }
        QCOMPARE(start.privilegedStarts(), QStringList());
        QCOMPARE(digest(mountPoint), before);
        // Nothing staged is left behind.
        QCOMPARE(tree(scene.working(QStringLiteral("DefaultDesktop__Temp"))), QStringList());
        QCOMPARE(tree(scene.working(QStringLiteral("DefaultLogo__Temp"))), QStringList());
    }
};

QTEST_MAIN(VolumeStartTest)
#include "VolumeStartTest.moc"
