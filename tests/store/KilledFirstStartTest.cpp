// A first start killed at any file-system step: the next start must end with whole backups of
// the system's artwork (or the earlier version's image it took over), and nothing the killed
// run left behind may stay. Each run is a child process that stops itself dead at its step.

#include "support/TestFiles.h"
#include "support/VersionScenes.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>

namespace {

// A function, not a constant: kOldPrefs lives in another file, whose constants may not be made yet
// when this file's are.
QString oldImage()
{
    return kOldPrefs + QStringLiteral("/DefaultDesktop__Apple/DefaultDesktop.jpg");
}
const QByteArray kOlderImage("login image an earlier version backed up");

enum Before {
    Nothing,          // a plain first start
    EarlierBackup,    // an earlier version's folder with its image waits to be taken over
    ArtBackupMissing, // a later start that copies the art-file backup again
};

struct Outcome {
    bool finished = false; // the run reached the end of its open sequence
    bool killed = false;
    int steps = 0;
    QStringList messages;
};

// Runs the program once on the scene; killAt 0 lets it run to the end.
Outcome runChild(const Scene& scene, int killAt)
{
    QProcess child;
    child.start(QStringLiteral(SCENEVA_FIRST_START_CHILD), {scene.root(), scene.home(), QString::number(killAt)});
    Outcome outcome;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return outcome;
    }
    outcome.killed = child.exitStatus() == QProcess::CrashExit;
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && !lines.isEmpty()
        && lines.first().startsWith(QStringLiteral("steps "))) {
        outcome.finished = true;
        outcome.steps = lines.first().mid(6).toInt();
        outcome.messages = lines.mid(1);
    }
    return outcome;
}

// Brings a fresh scene to the state the start under test begins from.
bool prepare(const Scene& scene, Before before)
{
    if (before == EarlierBackup)
        return writeFile(scene.inHome(oldImage()), kOlderImage);
    if (before == ArtBackupMissing) {
        // A whole first start, then a backup lost since, with the staging folder as the close
        // handler leaves it.
        return runChild(scene, 0).finished && QFile::remove(scene.imageBackup())
               && QDir(scene.working(QStringLiteral("DefaultDesktop__Temp"))).removeRecursively()
               && QDir().mkpath(scene.working(QStringLiteral("DefaultDesktop__Temp")));
    }
    return true;
}

// Everything below home whose name marks an unfinished piece of work.
QStringList leftovers(const QString& home)
{
    QStringList found;
    QDirIterator it(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().startsWith(QStringLiteral(".sceneva-copy-")) || it.fileName().startsWith(QStringLiteral(".com.dravik")))
            found << path;
    }
    return found;
}

// Says what is wrong with the backups after a start, or nothing.
QString backupFault(const Scene& scene, Before before)
{
    for (const char* folder : {"DefaultDesktop__Apple", "DefaultDesktop__Temp", "DefaultLogo__Apple", "DefaultLogo__Temp"}) {
        if (!QFileInfo(scene.working(QLatin1String(folder))).isDir())
            return QStringLiteral("no folder %1").arg(QLatin1String(folder));
    }
    // The earlier version's image is taken over before the working folder goes in place, so
    // whatever was killed, the backup the next start ends with is that image.
    const QByteArray original = before == EarlierBackup ? kOlderImage : bytesOf(scene.system(scene.generation().image));
    if (bytesOf(scene.imageBackup()) != original)
        return QStringLiteral("the image backup is not the original");
    if (QFileInfo::exists(scene.inHome(oldImage())) && bytesOf(scene.inHome(oldImage())) != kOlderImage)
        return QStringLiteral("the earlier version's image was changed");
    if (bytesOf(scene.logoBackup()) != bytesOf(scene.system(scene.generation().logo)))
        return QStringLiteral("the logo backup is not the original");
    const QStringList left = leftovers(scene.home());
    if (!left.isEmpty())
        return QStringLiteral("left behind: ") + left.join(u' ');
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Before)

class KilledFirstStartTest : public QObject {
    Q_OBJECT

private slots:
    void nextStartEndsWithWholeBackups_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<Before>("before");
        QTest::newRow("10.6") << QStringLiteral("10.6") << Nothing;
        QTest::newRow("10.6 taking over an earlier backup") << QStringLiteral("10.6") << EarlierBackup;
        QTest::newRow("10.7") << QStringLiteral("10.7") << Nothing;
        QTest::newRow("10.8") << QStringLiteral("10.8") << Nothing;
        QTest::newRow("10.8 copying the art-file backup again") << QStringLiteral("10.8") << ArtBackupMissing;
    }
    void nextStartEndsWithWholeBackups()
    {
        QFETCH(QString, version);
        QFETCH(Before, before);

        int steps = 0;
        {
            const Scene scene(version);
            QVERIFY(scene.isValid());
            QVERIFY(prepare(scene, before));
            const Outcome whole = runChild(scene, 0);
            QVERIFY(whole.finished);
            QCOMPARE(whole.messages, QStringList());
            QCOMPARE(backupFault(scene, before), QString());
            QVERIFY(!QFileInfo::exists(scene.inHome(kOldPrefs)));
            steps = whole.steps;
        }
        QVERIFY(steps >= 3);

        for (int killAt = 1; killAt <= steps; ++killAt) {
            const Scene scene(version);
            QVERIFY(scene.isValid());
            QVERIFY(prepare(scene, before));
            const Outcome killed = runChild(scene, killAt);
            QVERIFY2(killed.killed, qPrintable(QStringLiteral("step %1 of %2").arg(killAt).arg(steps)));
            const Outcome next = runChild(scene, 0);
            QVERIFY2(next.finished, qPrintable(QStringLiteral("killed at step %1").arg(killAt)));
            QCOMPARE(next.messages, QStringList());
            const QString fault = backupFault(scene, before);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("killed at step %1: %2").arg(killAt).arg(fault)));
        }
    }
};

QTEST_MAIN(KilledFirstStartTest)
#include "KilledFirstStartTest.moc"
