// A first start killed at any file-system step: the next start must end with whole backups of
// the system's artwork (or the earlier version's image it took over), and nothing the killed
// run left behind may stay. Each run is a child process that stops itself dead at its step.

#include "support/DemoVolume.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const QString kWorking = QStringLiteral("Library/com.dravik.sceneva");
const QString kOldPrefs = QStringLiteral("Library/Preferences/com.dravik.Prefs");
const QString kOldImage = kOldPrefs + QStringLiteral("/DefaultDesktop__Apple/DefaultDesktop.jpg");
const QByteArray kOlderImage("login image an earlier version backed up");

enum Before {
    Nothing,           // a plain first start
    EarlierBackup,     // an earlier version's folder with its image waits to be taken over
    ArtBackupMissing,  // a later start that copies the art-file backup again
};

struct Outcome {
    bool finished = false; // the run reached the end of its open sequence
    bool killed = false;
    int steps = 0;
    QStringList messages;
};

// Runs the program once on root and home; killAt 0 lets it run to the end.
Outcome runChild(const QString& root, const QString& home, int killAt)
{
    QProcess child;
    child.start(QStringLiteral(SCENEVA_FIRST_START_CHILD), {root, home, QString::number(killAt)});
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

// One try: a copy of the prepared volume and home.
class Copy {
public:
    explicit Copy(const QString& from)
    {
        std::error_code error;
        fs::copy(from.toStdString(), m_dir.path().toStdString(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
        m_valid = m_dir.isValid() && !error;
    }
    bool isValid() const { return m_valid; }
    QString root() const { return m_dir.path() + QStringLiteral("/volume"); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// Everything below home whose name marks an unfinished piece of work.
QStringList leftovers(const QString& home)
{
    QStringList found;
    QDirIterator it(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (name.startsWith(QStringLiteral(".sceneva-copy-")) || name.startsWith(QStringLiteral(".com.dravik")))
            found << path;
    }
    return found;
}

// Says what is wrong with the backups after a start, or nothing.
QString backupFault(const Copy& copy, Before before, const QString& image, const QString& logo)
{
    const QString working = copy.home() + u'/' + kWorking;
    for (const char* folder : {"DefaultDesktop__Apple", "DefaultDesktop__Temp", "DefaultLogo__Apple", "DefaultLogo__Temp"}) {
        if (!QFileInfo(working + u'/' + QLatin1String(folder)).isDir())
            return QStringLiteral("no folder %1").arg(QLatin1String(folder));
    }
    const QByteArray imageBackup = bytesOf(working + QStringLiteral("/DefaultDesktop__Apple/") + QFileInfo(image).fileName());
    const QByteArray systemImage = bytesOf(copy.root() + u'/' + image);
    // The earlier version's image is taken over before the working folder goes in place, so
    // whatever was killed, the backup the next start ends with is that image.
    if (imageBackup != (before == EarlierBackup ? kOlderImage : systemImage))
        return QStringLiteral("the image backup is not the original");
    const QString earlierImage = copy.home() + u'/' + kOldImage;
    if (QFileInfo::exists(earlierImage) && bytesOf(earlierImage) != kOlderImage)
        return QStringLiteral("the earlier version's image was changed");
    if (bytesOf(working + QStringLiteral("/DefaultLogo__Apple/") + QFileInfo(logo).fileName())
        != bytesOf(copy.root() + u'/' + logo))
        return QStringLiteral("the logo backup is not whole");
    const QStringList left = leftovers(copy.home());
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
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("logo");
        const QString jpeg = QStringLiteral("System/Library/CoreServices/DefaultDesktop.jpg");
        const QString tiff = QStringLiteral(
            "System/Library/CoreServices/SecurityAgentPlugins/loginwindow.bundle/Contents/Resources/applelogo.tif");
        const QString texture = QStringLiteral(
            "System/Library/Frameworks/AppKit.framework/Versions/C/Resources/NSTexturedFullScreenBackgroundColor.png");
        const QString linen = QStringLiteral(
            "System/Library/PrivateFrameworks/LoginUIKit.framework/Versions/A/Frameworks/LoginUICore.framework/"
            "Versions/A/Resources/appleLinen.png");
        const QString art = QStringLiteral("System/Library/PrivateFrameworks/CoreUI.framework/Resources/SArtFile.bin");
        QTest::newRow("10.6") << QStringLiteral("10.6") << Nothing << jpeg << tiff;
        QTest::newRow("10.6 taking over an earlier backup") << QStringLiteral("10.6") << EarlierBackup << jpeg << tiff;
        QTest::newRow("10.7") << QStringLiteral("10.7") << Nothing << texture << linen;
        QTest::newRow("10.8") << QStringLiteral("10.8") << Nothing << art << linen;
        QTest::newRow("10.8 copying the art-file backup again") << QStringLiteral("10.8") << ArtBackupMissing << art
                                                                << linen;
    }
    void nextStartEndsWithWholeBackups()
    {
        QFETCH(QString, version);
        QFETCH(Before, before);
        QFETCH(QString, image);
        QFETCH(QString, logo);
        const DemoVolume volume(version);
        QVERIFY(volume.isValid());
        const QString base = QFileInfo(volume.root()).absolutePath();
        if (before == EarlierBackup)
            QVERIFY(writeFile(volume.home() + u'/' + kOldImage, kOlderImage));
        if (before == ArtBackupMissing) {
            const Outcome first = runChild(volume.root(), volume.home(), 0);
            QVERIFY(first.finished);
            const QString working = volume.home() + u'/' + kWorking;
            QVERIFY(QFile::remove(working + QStringLiteral("/DefaultDesktop__Apple/SArtFile.bin")));
            // As the close handler leaves it.
            QVERIFY(QDir(working + QStringLiteral("/DefaultDesktop__Temp")).removeRecursively());
            QVERIFY(QDir().mkpath(working + QStringLiteral("/DefaultDesktop__Temp")));
        }

        int steps = 0;
        {
            const Copy copy(base);
            QVERIFY(copy.isValid());
            const Outcome whole = runChild(copy.root(), copy.home(), 0);
            QVERIFY(whole.finished);
            QCOMPARE(whole.messages, QStringList());
            QCOMPARE(backupFault(copy, before, image, logo), QString());
            QVERIFY(!QFileInfo::exists(copy.home() + u'/' + kOldPrefs));
            steps = whole.steps;
        }
        QVERIFY(steps >= 3);

        for (int killAt = 1; killAt <= steps; ++killAt) {
            const Copy copy(base);
            QVERIFY(copy.isValid());
            const Outcome killed = runChild(copy.root(), copy.home(), killAt);
            QVERIFY2(killed.killed, qPrintable(QStringLiteral("step %1 of %2").arg(killAt).arg(steps)));
            const Outcome next = runChild(copy.root(), copy.home(), 0);
            QVERIFY2(next.finished, qPrintable(QStringLiteral("killed at step %1").arg(killAt)));
            QCOMPARE(next.messages, QStringList());
            const QString fault = backupFault(copy, before, image, logo);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("killed at step %1: %2").arg(killAt).arg(fault)));
        }
    }
};

QTEST_MAIN(KilledFirstStartTest)
#include "KilledFirstStartTest.moc"
