// The history of replaced system files: an entry is made only for bytes the working folder does
// not keep yet, holds them whole with a record that names them, and is whole or absent, also
// when the program is killed while writing it.

#include "AwaitTask.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include "app/ArtworkLocations.h"
#include "store/ReplacedHistory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kImage = QStringLiteral("/System/Library/CoreServices/DefaultDesktop.jpg");
const QString kVersionPlist = QStringLiteral("/System/Library/CoreServices/SystemVersion.plist");
const QString kHistory = QStringLiteral("/Library/com.dravik.sceneva.history");

QByteArray versionPlist(const QString& build)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                          "\t<key>ProductBuildVersion</key>\n\t<string>%1</string>\n"
                          "\t<key>ProductVersion</key>\n\t<string>10.6.8</string>\n</dict>\n</plist>\n")
        .arg(build)
        .toUtf8();
}

// A 10.6 volume with its login image, which is also the home; no working folder yet.
bool makeVolume(const QString& root, const QByteArray& image, const QString& build = QStringLiteral("10K549"))
{
    return QDir().mkpath(root + QStringLiteral("/Library")) && writeFile(root + kImage, image)
           && writeFile(root + kVersionPlist, versionPlist(build));
}

QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A 10.6 volume that is its own home, with the history of its working folder.
struct HistoryVolume {
    explicit HistoryVolume(const QByteArray& image) : valid(makeVolume(dir.path(), image)) {}
    QTemporaryDir dir;
    bool valid;
    QString root = dir.path();
    TestPlatform test{TestPlatform::optionsFor(root, root)};
    const ArtworkLocations at{test.system, 106};
    ReplacedHistory history{at};
};

QStringList historyNames(const QString& root)
{
    return QDir(root + kHistory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class ReplacedHistoryTest : public QObject {
    Q_OBJECT

private slots:
    // Kept once, with its build and digest; the same bytes again make no second entry, other
    // bytes do; bytes that the first-run backup holds make none.
    void eachReplacedVersionIsKeptOnce()
    {
        HistoryVolume volume("first picture");
        QVERIFY(volume.valid);
        const QString& root = volume.root;
        const ArtworkLocations& at = volume.at;
        ReplacedHistory& history = volume.history;
        const QDateTime when(QDate(2026, 12, 14), QTime(2, 15, 0), Qt::UTC);

        FileHandle made;
        QVERIFY(history.keepBeforeReplace(at.imageFile(), when, &made));
        QCOMPARE(made.name(), QStringLiteral("2026-12-14-021500-10K549-DefaultDesktop.jpg"));
        QVERIFY(history.keepBeforeReplace(at.imageFile(), when));
        std::vector<ReplacedHistory::Entry> entries = history.entries();
        QCOMPARE(entries.size(), size_t(1));
        QCOMPARE(bytesOf(QString::fromStdString(entries[0].copy.nativePath().string())), QByteArray("first picture"));
        QCOMPARE(entries[0].build, QStringLiteral("10K549"));
        QCOMPARE(entries[0].sha256, sha256Hex("first picture"));
        QCOMPARE(entries[0].file, QStringLiteral("/System/Library/CoreServices/DefaultDesktop.jpg"));
        QCOMPARE(entries[0].taken, when);

        QVERIFY(writeFile(root + kImage, "second picture"));
        QVERIFY(history.keepBeforeReplace(at.imageFile(), when));
        entries = history.entries();
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(entries[1].folder.name(), QStringLiteral("2026-12-14-021500.02-10K549-DefaultDesktop.jpg"));
        QCOMPARE(entries[1].sha256, sha256Hex("second picture"));

        // The first-run backup keeps these bytes already.
        QVERIFY(QDir().mkpath(root + QStringLiteral("/Library/com.dravik.sceneva/DefaultDesktop__Apple")));
        QVERIFY(writeFile(root + QStringLiteral("/Library/com.dravik.sceneva/DefaultDesktop__Apple/DefaultDesktop.jpg"), "third"));
        QVERIFY(writeFile(root + kImage, "third"));
        QVERIFY(history.keepBeforeReplace(at.imageFile(), when));
        QCOMPARE(history.entries().size(), size_t(2));
        // Nothing to keep where nothing is replaced.
        QVERIFY(QFile::remove(root + kImage));
        QVERIFY(history.keepBeforeReplace(at.imageFile(), when));
        QCOMPARE(history.entries().size(), size_t(2));
    }

    // Where the history cannot be written, the keep says so and leaves nothing behind.
    void aHistoryThatCannotBeWrittenKeepsNothing()
    {
        HistoryVolume volume("picture");
        QVERIFY(volume.valid);
        const QString& root = volume.root;
        QVERIFY(writeFile(root + kHistory, "a file where the folder belongs"));
        QVERIFY(!volume.history.keepBeforeReplace(volume.at.imageFile(), QDateTime::currentDateTimeUtc()));
        QCOMPARE(bytesOf(root + kHistory), QByteArray("a file where the folder belongs"));
        QCOMPARE(bytesOf(root + kImage), QByteArray("picture"));
    }

    // What a killed write left is removed; whole entries and records stay, and an entry without
    // its record is no entry.
    void leftoversGoAndWholeEntriesStay()
    {
        HistoryVolume volume("picture");
        QVERIFY(volume.valid);
        const QString& root = volume.root;
        const ArtworkLocations& at = volume.at;
        ReplacedHistory& history = volume.history;
        QVERIFY(history.keepBeforeReplace(at.imageFile(), QDateTime::currentDateTimeUtc()));
        const QString kept = historyNames(root).first();
        QVERIFY(writeFile(root + kHistory + QStringLiteral("/.building-x/DefaultDesktop.jpg"), "half"));
        QVERIFY(writeFile(root + kHistory + QStringLiteral("/.sceneva-copy-1"), "half"));
        QVERIFY(writeFile(root + kHistory + QStringLiteral("/no-record/DefaultDesktop.jpg"), "picture"));
        QCOMPARE(history.entries().size(), size_t(1));
        history.removeLeftovers();
        QCOMPARE(historyNames(root), (QStringList{kept, QStringLiteral("no-record")}));
    }

    // The installs' record tells the program's own pictures by name, digest and build.
    void installsAreToldByNameDigestAndBuild()
    {
        HistoryVolume volume("installed picture");
        QVERIFY(volume.valid);
        const ArtworkLocations& at = volume.at;
        ReplacedHistory& history = volume.history;
        QVERIFY(history.recordInstall(at.imageFile(), QStringLiteral("DefaultDesktop.jpg"), QDateTime::currentDateTimeUtc()));
        const QByteArray digest = sha256Hex("installed picture");
        QVERIFY(history.isOwnInstall(QStringLiteral("DefaultDesktop.jpg"), digest));
        QVERIFY(history.isOwnInstall(QStringLiteral("DefaultDesktop.jpg"), digest, QStringLiteral("10K549")));
        QVERIFY(!history.isOwnInstall(QStringLiteral("DefaultDesktop.jpg"), digest, QStringLiteral("10K540")));
        QVERIFY(!history.isOwnInstall(QStringLiteral("applelogo.tif"), digest));
        QVERIFY(!history.isOwnInstall(QStringLiteral("DefaultDesktop.jpg"), sha256Hex("the system's own")));
    }

    // Killed at every file-system step of the write: the entry is whole or absent, and the
    // replace ran only after a whole one.
    void aKilledWriteLeavesAWholeEntryOrNone()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/volume");
        const QByteArray original("the system's own picture");
        QVERIFY(makeVolume(root, original));
        QProcess probe;
        probe.start(QStringLiteral(SCENEVA_HISTORY_WRITE_CHILD), {root, root, QStringLiteral("0")});
        QVERIFY(probe.waitForFinished(30000));
        const QByteArray line = probe.readAllStandardOutput().trimmed();
        QVERIFY2(probe.exitCode() == 0 && line.startsWith("steps "), line.constData());
        const int steps = line.mid(6).toInt();
        QVERIFY(steps >= 4);
        for (int killAt = 1; killAt <= steps; ++killAt) {
            QVERIFY(QDir(root + kHistory).removeRecursively());
            QVERIFY(writeFile(root + kImage, original));
            QProcess child;
            child.start(QStringLiteral(SCENEVA_HISTORY_WRITE_CHILD), {root, root, QString::number(killAt)});
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            // The next start's clean-up, then what is left.
            TestPlatform test(TestPlatform::optionsFor(root, root));
            const ArtworkLocations at(test.system, 106);
            ReplacedHistory history(at);
            history.removeLeftovers();
            const std::vector<ReplacedHistory::Entry> entries = history.entries();
            const QStringList names = historyNames(root);
            QVERIFY2(names.size() == int(entries.size()), qPrintable(names.join(u',')));
            QCOMPARE(bytesOf(root + kImage), original);
            for (const ReplacedHistory::Entry& entry : entries) {
                QCOMPARE(bytesOf(QString::fromStdString(entry.copy.nativePath().string())), original);
                QCOMPARE(entry.sha256, sha256Hex(original));
            }
        }
    }
};

QTEST_MAIN(ReplacedHistoryTest)
#include "ReplacedHistoryTest.moc"
