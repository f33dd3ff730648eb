// The real mount table, file-system state and UUIDs, and the key and folder each volume's
// working folder gets from them.

#include "support/AwaitTask.h"
#include "support/TestMounts.h"

#include "platform/Abandonable.h"
#include "platform/HostVolumes.h"
#include "platform/MountAnswer.h"
#include "platform/VolumeHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <thread>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Prints one findmnt column for the mount at mountPoint, trimmed. The result is empty if findmnt
// fails or is missing, and the test waits at most 10 seconds for it.
QString findmnt(const QString& column, const QString& mountPoint)
{
    QProcess process;
    process.start(QStringLiteral("findmnt"), {QStringLiteral("-n"), QStringLiteral("-o"), column, mountPoint});
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAll()).trimmed();
}

// The UUID as the device holds it now: blkid's low-level probe, past its cache and udev's links,
// which outlive a loop device set up again with another file system.
QString probedUuid(const QString& mountPoint)
{
    QProcess process;
    // The device comes from findmnt's SOURCE column; -p makes blkid probe it directly.
    process.start(QStringLiteral("blkid"), {QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("UUID"),
                                            QStringLiteral("-o"), QStringLiteral("value"), findmnt(QStringLiteral("SOURCE"), mountPoint)});
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAll()).trimmed();
}

// The key expected for a path: "path-" followed by the first 16 hex digits of the SHA-256 of the
// path's bytes. The caller must pass a canonical path, since the program keys by the canonical
// form.
QString pathKey(const fs::path& canonical)
{
    return QStringLiteral("path-")
           + QString::fromLatin1(
               QCryptographicHash::hash(QByteArray::fromStdString(canonical.native()), QCryptographicHash::Sha256)
                   .toHex()
                   .left(16));
}

// A mount table of the tests' own, so the key does not depend on the machine's mounts.
class TableVolumes : public HostVolumes {
public:
    // Every mount gets the same uuid; the empty default stands for a volume whose UUID is unknown.
    explicit TableVolumes(std::vector<MountPoint> mounts, QString uuid = {})
        : m_mounts(std::move(mounts)), m_uuid(std::move(uuid))
    {
    }
    std::vector<MountPoint> mountPoints() override { return m_mounts; }
    // Ignores which mount is asked about.
    QString uuidOf(const MountPoint&) override { return m_uuid; }

private:
    std::vector<MountPoint> m_mounts;
    QString m_uuid;
};

// Source and type are fixed. Only folder and root vary, where root is the part of the file system
// that is mounted; "/" means the whole of it.
MountPoint mountAt(const fs::path& folder, const fs::path& root = "/")
{
    MountPoint mount;
    mount.folder = folder;
    mount.root = root;
    mount.source = "/dev/sdz9";
    mount.type = QStringLiteral("hfsplus");
    return mount;
}

} // namespace

class VolumesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row is one mountinfo line and the fields it should yield; rows that must fail fill the
    // rest with values that are never fetched.
    void mountInfoLinesAreReadAsTheKernelWritesThem_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("major");

        QTest::newRow("plain") << QByteArray("36 35 8:18 / /media/mac rw,nosuid shared:1 - hfsplus /dev/sdb2 rw,umask=22")
                               << true << QByteArray("/media/mac") << QByteArray("/") << QStringLiteral("hfsplus")
                               << QByteArray("/dev/sdb2") << false << 8;
        // \040, \011 and \134 are octal escapes for space, tab and backslash, decoded in both root
        // and folder. The line has no optional fields before the "-", and ro comes from the
        // mount's own options.
        QTest::newRow("escaped names, no optional fields")
            << QByteArray("40 35 7:3 /sub\\040dir /mnt/Macintosh\\040HD\\011x\\134y ro,relatime - ext4 /dev/loop3 rw")
            << true << QByteArray("/mnt/Macintosh HD\tx\\y") << QByteArray("/sub dir") << QStringLiteral("ext4")
            << QByteArray("/dev/loop3") << true << 7;
        QTest::newRow("several optional fields")
            << QByteArray("41 35 0:52 / /mnt/sq ro,nodev master:3 propagate_from:2 - squashfs /dev/loop4 ro")
            << true << QByteArray("/mnt/sq") << QByteArray("/") << QStringLiteral("squashfs") << QByteArray("/dev/loop4")
            << true << 0;
        // Only the per-mount options before the separator decide readOnly; the trailing ro belongs
        // to the file system and is ignored.
        QTest::newRow("ro only in the file system's options stays writable here")
            << QByteArray("42 35 0:53 / /mnt/x rw - ext4 /dev/loop5 ro") << true << QByteArray("/mnt/x") << QByteArray("/")
            << QStringLiteral("ext4") << QByteArray("/dev/loop5") << false << 0;
        // \04 has only two digits, so it is kept literally.
        QTest::newRow("an unfinished escape is taken as it is")
            << QByteArray("43 35 0:54 / /mnt/a\\04 rw - tmpfs tmpfs rw") << true << QByteArray("/mnt/a\\04")
            << QByteArray("/") << QStringLiteral("tmpfs") << QByteArray("tmpfs") << false << 0;
        // Without the lone "-" separator, type and source cannot be located, so the line is
        // dropped.
        QTest::newRow("no separator") << QByteArray("44 35 0:55 / /mnt/y rw shared:1 ext4 /dev/loop6 rw") << false
                                      << QByteArray() << QByteArray() << QString() << QByteArray() << false << 0;
        QTest::newRow("no device number") << QByteArray("45 35 x / /mnt/z rw - ext4 /dev/loop7 rw") << false
                                          << QByteArray() << QByteArray() << QString() << QByteArray() << false << 0;
        // A mount folder must be absolute.
        QTest::newRow("relative folder") << QByteArray("46 35 0:56 / mnt rw - ext4 /dev/loop8 rw") << false
                                         << QByteArray() << QByteArray() << QString() << QByteArray() << false << 0;
        QTest::newRow("empty") << QByteArray() << false << QByteArray() << QByteArray() << QString() << QByteArray()
                               << false << 0;
    }
    void mountInfoLinesAreReadAsTheKernelWritesThem()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, parsed);
        // Two copies of the line check that lines are split on newlines and parsed independently:
        // a valid line yields 2 entries, an invalid one yields 0.
        const auto mounts = parseMountInfo(line + "\n" + line);
        QCOMPARE(mounts.size(), parsed ? size_t(2) : size_t(0));
        if (!parsed)
            return;
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, root);
        QFETCH(QString, type);
        QFETCH(QByteArray, source);
        QFETCH(bool, readOnly);
        QFETCH(int, major);
        const MountPoint& mount = mounts.front();
        QCOMPARE(QByteArray::fromStdString(mount.folder.native()), folder);
        QCOMPARE(QByteArray::fromStdString(mount.root.native()), root);
        QCOMPARE(mount.type, type);
        QCOMPARE(QByteArray::fromStdString(mount.source.native()), source);
        QCOMPARE(mount.readOnly, readOnly);
        // The major comes from the first half of the device field; "8:18" gives 8.
        QCOMPARE(int(mount.major), major);
    }

    // The kernel's own table, as the program reads it: / is there with its device number.
    void theRealMountTableHoldsTheRootFolder()
    {
        // The default constructor reads the process's real mount table.
        HostVolumes volumes;
        const auto mounts = volumes.mountPoints();
        QVERIFY(!mounts.empty());
        struct stat root {};
        QCOMPARE(::stat("/", &root), 0);
        const auto shown = VolumeHome::mountHolding("/", mounts);
        QVERIFY(shown);
        QCOMPARE(shown->folder, fs::path("/"));
        // The table's major and minor numbers must rebuild the same device number that stat
        // reports for /.
        QCOMPARE(::makedev(shown->major, shown->minor), root.st_dev);
        // A table file that does not exist gives an empty list rather than an error.
        QVERIFY(!HostVolumes("/nonexistent/mountinfo").mountPoints().size());
    }

    // statvfs on real mounts: a read-only bind mount is read-only, its source is not; free space
    // is what the file system reports.
    void fileSystemStateOfRealMounts()
    {
        TestMounts mounts;
        const QString source = mounts.folder(QStringLiteral("source"));
        const QString shown = mounts.folder(QStringLiteral("read only"));
        // Mounting needs privileges the environment may lack, so the test is skipped with the
        // reason TestMounts gives.
        if (const QString why = mounts.readOnlyBind(source, shown); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot make a read-only bind mount: ") + why));
        HostVolumes volumes;
        const auto readOnly = volumes.stateOf(shown.toStdString());
        const auto writable = volumes.stateOf(source.toStdString());
        QVERIFY(readOnly && writable);
        QVERIFY(readOnly->readOnly);
        QVERIFY(!writable->readOnly);
        QVERIFY(writable->freeBytes > 0);
        // A folder that does not exist has no state.
        QVERIFY(!volumes.stateOf("/nonexistent/folder"));
        // The table says so too, and the key of a bind mount of a folder is its path's.
        const auto mount = VolumeHome::mountHolding(shown.toStdString(), volumes.mountPoints());
        QVERIFY(mount);
        QVERIFY(mount->readOnly);
        // A bind mount of a folder has a root other than "/", so it is not a volume's top and is
        // keyed by its path.
        QVERIFY(mount->root != "/");
        // Canonicalized because pathKey must be given the canonical form.
        QCOMPARE(VolumeHome::keyOf(shown.toStdString(), volumes), pathKey(fs::canonical(shown.toStdString())));
    }

    // A loop-mounted ext4 file system: its UUID as libblkid reads it, and as udev's links name it.
    void uuidOfARealFileSystem()
    {
        TestMounts mounts;
        const QString content = mounts.folder(QStringLiteral("content"));
        const QString mountPoint = mounts.folder(QStringLiteral("Macintosh HD"));
        if (const QString why = mounts.ext4(content, mountPoint, 8); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot mount an ext4 image: ") + why));
        // Lowercased because uuidOf is expected to give the UUID in lower case.
        const QString expected = probedUuid(mountPoint).toLower();
        QVERIFY(!expected.isEmpty());
        // The second argument is the folder of UUID links. An empty folder leaves probing the
        // device as the only source for the UUID.
        HostVolumes volumes("/proc/self/mountinfo", mounts.folder(QStringLiteral("no links")).toStdString());
        const auto mount = VolumeHome::mountHolding(mountPoint.toStdString(), volumes.mountPoints());
        QVERIFY(mount);
        QCOMPARE(mount->folder, fs::path(mountPoint.toStdString()));
        QCOMPARE(volumes.uuidOf(*mount), expected);
        // The key of a volume's top is "uuid-" plus its lowercased UUID.
        QCOMPARE(VolumeHome::keyOf(mountPoint.toStdString(), volumes), QStringLiteral("uuid-") + expected);
        // A folder inside it is not the volume's top: keyed by its path.
        const QString inside = mountPoint + QStringLiteral("/inside");
        QVERIFY(QDir().mkpath(inside));
        QCOMPARE(VolumeHome::keyOf(inside.toStdString(), volumes), pathKey(inside.toStdString()));

        // Where the device cannot be read, udev's links, found by the device they lead to.
        const QString links = mounts.folder(QStringLiteral("by-uuid"));
        const fs::path device = findmnt(QStringLiteral("SOURCE"), mountPoint).toStdString();
        // A link named after a UUID leads to the mounted device; the link to /dev/null must not
        // match it.
        fs::create_symlink(device, links.toStdString() + "/ABCD-1234");
        fs::create_symlink("/dev/null", links.toStdString() + "/0000-0000");
        HostVolumes linked("/proc/self/mountinfo", links.toStdString());
        MountPoint unreadable = *mount;
        unreadable.source = "/nonexistent/device";
        // The source points nowhere, so the UUID comes from the link's name, lowercased: ABCD-1234
        // becomes abcd-1234.
        QCOMPARE(linked.uuidOf(unreadable), QStringLiteral("abcd-1234"));
        // The device itself wins over a link that names it with a stale UUID.
        QCOMPARE(linked.uuidOf(*mount), expected);
    }

    void keyAndFolderOfAVolume()
    {
        QTemporaryDir dir;
        // Canonicalized so the expected keys match what keyOf computes from canonical paths.
        const fs::path top = fs::canonical(dir.path().toStdString());
        fs::create_directories(top / "Mac");
        fs::create_symlink(top / "Mac", top / "link");
        // The same folder by another path is the same volume.
        TableVolumes none({});
        // With an empty table no mount holds the folder, so both the link and the ".." path reduce
        // to the path key of Mac.
        QCOMPARE(VolumeHome::keyOf(top / "link", none), pathKey(top / "Mac"));
        QCOMPARE(VolumeHome::keyOf(top / "Mac/../Mac", none), pathKey(top / "Mac"));
        // A mount exactly at the folder, with root "/", gives the UUID key.
        TableVolumes mounted({mountAt("/"), mountAt(top / "Mac")}, QStringLiteral("3f2a-9b"));
        QCOMPARE(VolumeHome::keyOf(top / "Mac", mounted), QStringLiteral("uuid-3f2a-9b"));
        // Mounted from /Users inside its file system, the folder is not the volume's top, so the
        // UUID is not used.
        TableVolumes bound({mountAt(top / "Mac", "/Users")}, QStringLiteral("3f2a-9b"));
        QCOMPARE(VolumeHome::keyOf(top / "Mac", bound), pathKey(top / "Mac"));
        // A mount with no UUID falls back to the path key.
        TableVolumes noUuid({mountAt(top / "Mac")});
        QCOMPARE(VolumeHome::keyOf(top / "Mac", noUuid), pathKey(top / "Mac"));
        // The later of two mounts on one folder is the one shown.
        MountPoint later = mountAt(top / "Mac");
        later.type = QStringLiteral("ext4");
        // Both mounts at Mac hold the path more closely than "/", and of those two the later one,
        // the ext4, wins.
        QCOMPARE(VolumeHome::mountHolding(top / "Mac/System", {mountAt("/"), mountAt(top / "Mac"), later})->type,
                 QStringLiteral("ext4"));
        // Holding is decided by whole path components, so a mount at Macintosh does not hold Mac.
        QVERIFY(!VolumeHome::mountHolding(top / "Mac", {mountAt(top / "Macintosh")}));

        // The name is the last component after the link is resolved; the root folder is named "/".
        QCOMPARE(VolumeHome::nameOf(top / "link"), QStringLiteral("Mac"));
        QCOMPARE(VolumeHome::nameOf("/"), QStringLiteral("/"));

        // HOME and XDG_DATA_HOME are saved because folderFor reads them and the checks below
        // change them.
        const QByteArray xdg = qgetenv("XDG_DATA_HOME");
        const QByteArray home = qgetenv("HOME");
        qputenv("XDG_DATA_HOME", "/data/x");
        QCOMPARE(VolumeHome::folderFor(QStringLiteral("uuid-1")), fs::path("/data/x/sceneva/volumes/uuid-1"));
        qputenv("HOME", "/home/someone");
        // A relative XDG_DATA_HOME is ignored and HOME/.local/share is used instead.
        qputenv("XDG_DATA_HOME", "relative/x");
        QCOMPARE(VolumeHome::folderFor(QStringLiteral("uuid-1")),
                 fs::path("/home/someone/.local/share/sceneva/volumes/uuid-1"));
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(VolumeHome::folderFor(QStringLiteral("path-2")),
                 fs::path("/home/someone/.local/share/sceneva/volumes/path-2"));
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", xdg);

        const fs::path made = top / "data/sceneva/volumes/uuid-1";
        // nullopt means the folder was made; its mode must be exactly 0700.
        QCOMPARE(VolumeHome::makeFolder(made), std::nullopt);
        QCOMPARE(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    }

    // A probe is awaited only until its deadline; work that goes on past it is left behind, and
    // the caller goes on without its result.
    void aProbeIsAwaitedOnlyUntilItsDeadline()
    {
        using namespace std::chrono_literals;
        // Shared so the abandoned worker can still read the flag after this scope is done with it.
        auto released = std::make_shared<std::atomic<bool>>(false);
        auto stuck = [released] {
            while (!released->load())
                std::this_thread::sleep_for(5ms);
            return 1;
        };
        // The outer optional says awaitValue got an answer within 5000 ms; the inner nullopt says
        // the deadline passed, 100 ms in, before stuck returned.
        auto late = untilDeadline<int>(stuck, std::chrono::steady_clock::now() + 100ms);
        const auto none = awaitValue(std::move(late), 5000);
        QVERIFY(none);
        QCOMPARE(*none, std::nullopt);
        // Lets the abandoned worker finish.
        released->store(true);
        auto quick = untilDeadline<int>([] { return 7; }, std::chrono::steady_clock::now() + 5s);
        // Answered on both levels: awaited in time, and the callable's 7 came back before its
        // deadline.
        QCOMPARE(awaitValue(std::move(quick), 5000), std::optional(std::optional(7)));

        // A folder that answers, tried by a child process; the FUSE mount that never does is in
        // VolumeStartTest.
        QTemporaryDir dir;
        // True when the folder answered in a child process before the deadline.
        auto answered = answersInChild(dir.path().toStdString(), std::chrono::steady_clock::now() + 10s);
        QCOMPARE(awaitValue(std::move(answered), 15000), std::optional(true));
    }

    // sceneva/, volumes/ and each KEY are the user's alone: which volumes there are is nobody
    // else's business, and backups never go into a folder that someone else chose.
    void workingFoldersArePrivateAndTheUsersOwn_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("refused"); // the folder the message names; empty: made
        QTest::newRow("made afresh") << "fresh" << "";
        QTest::newRow("left open by an earlier version") << "open" << "";
        QTest::newRow("KEY planted as a link") << "key link" << "sceneva/volumes/uuid-1";
        QTest::newRow("volumes/ planted as a link") << "volumes link" << "sceneva/volumes";
        QTest::newRow("KEY of another user") << "foreign key" << "sceneva/volumes/uuid-1";
    }
    void workingFoldersArePrivateAndTheUsersOwn()
    {
        QFETCH(QString, situation);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        const fs::path data = fs::path(dir.path().toStdString()) / "data";
        const fs::path elsewhere = fs::path(dir.path().toStdString()) / "elsewhere";
        const fs::path key = data / "sceneva/volumes/uuid-1";
        fs::create_directories(elsewhere);
        // In these situations sceneva and volumes already exist with mode 0755; makeFolder must
        // tighten them to 0700 or refuse what is below them.
        if (situation == u"open" || situation == u"key link" || situation == u"foreign key") {
            fs::create_directories(data / "sceneva/volumes");
            fs::permissions(data / "sceneva", fs::perms(0755));
            fs::permissions(data / "sceneva/volumes", fs::perms(0755));
        }
        if (situation == u"key link")
            fs::create_directory_symlink(elsewhere, key);
        if (situation == u"volumes link") {
            fs::create_directories(data / "sceneva");
            fs::create_directory_symlink(elsewhere, data / "sceneva/volumes");
        }
        if (situation == u"foreign key") {
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            fs::create_directories(key);
            QCOMPARE(::chown(key.c_str(), 65534, 65534), 0);
        }

        const auto problem = VolumeHome::makeFolder(key);
        if (refused.isEmpty()) {
            QCOMPARE(problem, std::nullopt);
            for (const fs::path& folder : {data / "sceneva", data / "sceneva/volumes", key}) {
                // symlink_status, so a link to a folder would fail here.
                QVERIFY(fs::is_directory(fs::symlink_status(folder)));
                QCOMPARE(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
            }
        } else {
            QVERIFY(problem);
            // The message must name the refused folder by its full path inside curly quotes.
            const QString named = QStringLiteral("“%1/%2”").arg(QString::fromStdString(data.native()), refused);
            QVERIFY2(problem->contains(named), qPrintable(*problem));
            // Nothing was made through the link, nor given to the user.
            QVERIFY(fs::is_empty(elsewhere));
            if (situation == u"foreign key")
                QCOMPARE(fs::status(key).permissions() & fs::perms::all, fs::perms(0755));
        }
    }
};

QTEST_MAIN(VolumesTest)
#include "VolumesTest.moc"
