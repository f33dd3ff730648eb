// The launcher runs as root, so it is tested as a program: its refusals, the two commands with
// the tools' results, ownership of what it puts in place, and that a kill at any step leaves the
// destination whole (old or new) across two filesystems.

#include "support/TestFiles.h"

#include "privileged/launcher/LauncherProtocol.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using LauncherProtocol::kMarker;
using LauncherProtocol::kRefused;

struct LauncherRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray output;
};

LauncherRun runLauncher(const QString& launcher, const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(launcher, arguments);
    process.waitForFinished(20000);
    return {process.exitCode(), process.exitStatus() == QProcess::CrashExit, process.readAllStandardOutput()};
}

QString stepped()
{
    return QStringLiteral(SCENEVA_LAUNCHER_STEPPED);
}

// A small tmpfs for the destination, so source and destination lie on two filesystems as a
// home folder and a mounted system volume do. Needs root; unmounted again at the end.
class SecondFilesystem {
public:
    SecondFilesystem()
    {
        if (::geteuid() != 0 || !m_dir.isValid()) {
            m_reason = "mounting a second filesystem needs root";
            return;
        }
        if (::mount("tmpfs", m_dir.path().toLocal8Bit().constData(), "tmpfs", 0, "size=4m") != 0) {
            m_reason = QByteArray("tmpfs could not be mounted: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SecondFilesystem()
    {
        if (m_mounted)
            ::umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    bool isValid() const { return m_mounted; }
    QByteArray reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QByteArray m_reason;
};

struct stat statOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

} // namespace

class LauncherTest : public QObject {
    Q_OBJECT

private slots:
    void refusesEverythingElseBeforeTouchingAFile_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // %S is an existing source, %D an existing destination.
        QTest::newRow("another tool") << QStringList{"/bin/rm", "-f", "%S", "%D"};
        QTest::newRow("tool by name") << QStringList{"mv", "-f", "%S", "%D"};
        QTest::newRow("relative source") << QStringList{"/bin/mv", "-f", "source", "%D"};
        QTest::newRow("relative destination") << QStringList{"/bin/cp", "-f", "%S", "destination"};
        QTest::newRow("dot-dot source") << QStringList{"/bin/mv", "-f", "/tmp/../%S", "%D"};
        QTest::newRow("dot-dot destination") << QStringList{"/bin/cp", "-f", "%S", "%D/.."};
        QTest::newRow("missing -f") << QStringList{"/bin/mv", "%S", "%D"};
        QTest::newRow("other option") << QStringList{"/bin/mv", "-r", "%S", "%D"};
        QTest::newRow("-f twice") << QStringList{"/bin/mv", "-f", "-f", "%S", "%D"};
        QTest::newRow("extra argument") << QStringList{"/bin/cp", "-f", "%S", "%D", "%D"};
        QTest::newRow("option-looking path") << QStringList{"/bin/cp", "-f", "--target-directory=/", "%D"};
        QTest::newRow("empty source") << QStringList{"/bin/mv", "-f", "", "%D"};
        QTest::newRow("empty destination") << QStringList{"/bin/mv", "-f", "%S", ""};
        QTest::newRow("nothing") << QStringList{};
    }
    void refusesEverythingElseBeforeTouchingAFile()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.png"));
        const QString destination = dir.filePath(QStringLiteral("destination.png"));
        QVERIFY(writeFile(source, "new"));
        QVERIFY(writeFile(destination, "old"));
        for (QString& argument : arguments)
            argument.replace(QStringLiteral("%S"), source).replace(QStringLiteral("%D"), destination);
        const LauncherRun run = runLauncher(QStringLiteral(SCENEVA_LAUNCHER), arguments);
        QCOMPARE(run.exitCode, kRefused);
        QVERIFY(!run.output.contains(kMarker));
        QCOMPARE(bytesOf(source), QByteArray("new"));
        QCOMPARE(bytesOf(destination), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void carriesOutMoveAndCopy_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("intoFolder");
        QTest::addColumn<bool>("existing");
        QTest::newRow("mv over a file") << "/bin/mv" << "DefaultDesktop.jpg" << false << true;
        QTest::newRow("cp over a file") << "/bin/cp" << "DefaultDesktop.jpg" << false << true;
        QTest::newRow("mv to a new name") << "/bin/mv" << "DefaultDesktop.jpg" << false << false;
        QTest::newRow("mv into a folder") << "/bin/mv" << "applelogo.tif" << true << true;
        QTest::newRow("cp into a folder") << "/bin/cp" << "applelogo.tif" << true << false;
        // One argument each: no shell ever reads them.
        QTest::newRow("blank and quotes") << "/bin/mv" << "it's a \"logo\" .png" << false << true;
        QTest::newRow("backslash and newline") << "/bin/cp" << "back\\slash\nnew line.png" << true << true;
        QTest::newRow("leading dash") << "/bin/mv" << "-f" << true << false;
    }
    void carriesOutMoveAndCopy()
    {
        QFETCH(QString, tool);
        QFETCH(QString, name);
        QFETCH(bool, intoFolder);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("staging")) && QDir(dir.path()).mkpath(QStringLiteral("System")));
        const QString source = dir.filePath(QStringLiteral("staging/") + name);
        const QString target = dir.filePath(QStringLiteral("System/") + name);
        QVERIFY(writeFile(source, "new bytes"));
        if (existing)
            QVERIFY(writeFile(target, "old"));
        const QString destination = intoFolder ? dir.filePath(QStringLiteral("System")) : target;

        const LauncherRun run = runLauncher(QStringLiteral(SCENEVA_LAUNCHER), {tool, QStringLiteral("-f"), source, destination});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QByteArray(1, kMarker));
        QCOMPARE(bytesOf(target), QByteArray("new bytes"));
        QCOMPARE(QFile::exists(source), tool == u"/bin/cp");
        // Nothing but the result in the system folder: no temporary file left behind.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("System"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{name});
    }

    void failsLikeTheToolsWithoutTouchingTheDestination_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("missing source") << "missing";
        QTest::newRow("source is a folder") << "folder";
        QTest::newRow("source is a FIFO") << "fifo";
        QTest::newRow("destination is a folder inside the folder") << "nested";
        QTest::newRow("same file") << "same";
    }
    void failsLikeTheToolsWithoutTouchingTheDestination()
    {
        QFETCH(QString, situation);
        QTemporaryDir dir;
        QString source = dir.filePath(QStringLiteral("source.png"));
        const QString destination = dir.filePath(QStringLiteral("System"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("System")));
        QVERIFY(writeFile(destination + QStringLiteral("/kept.png"), "old"));
        if (situation == u"folder")
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("source.png")));
        if (situation == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        if (situation == u"nested") {
            QVERIFY(writeFile(source, "new"));
            QVERIFY(QDir(destination).mkpath(QStringLiteral("source.png")));
        }
        if (situation == u"same")
            source = destination + QStringLiteral("/kept.png");
        const QStringList before = QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const LauncherRun run = runLauncher(QStringLiteral(SCENEVA_LAUNCHER), {QStringLiteral("/bin/mv"), QStringLiteral("-f"), source, destination});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.output, QByteArray(1, kMarker));
        QCOMPARE(QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QCOMPARE(bytesOf(destination + QStringLiteral("/kept.png")), QByteArray("old"));
    }

    void keepsTheOwnerAndModeOfTheReplacedFile_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("replaced file's owner and mode") << true;
        QTest::newRow("new file: root and 0644") << false;
    }
    void keepsTheOwnerAndModeOfTheReplacedFile()
    {
        QFETCH(bool, existing);
        if (::geteuid() != 0)
            QSKIP("giving a file to another owner needs root");
        SecondFilesystem volume;
        if (!volume.isValid())
            QSKIP(volume.reason().constData());
        QTemporaryDir home;
        const QString source = home.filePath(QStringLiteral("staged.png"));
        const QString target = volume.path() + QStringLiteral("/DefaultDesktop.jpg");
        QVERIFY(writeFile(source, "new"));
        // The staged file belongs to the user and is writable by them.
        QCOMPARE(::chown(QFile::encodeName(source).constData(), 1234, 1234), 0);
        QCOMPARE(::chmod(QFile::encodeName(source).constData(), 0666), 0);
        if (existing) {
            QVERIFY(writeFile(target, "old"));
            QCOMPARE(::chown(QFile::encodeName(target).constData(), 0, 80), 0);
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        }
        const LauncherRun run = runLauncher(QStringLiteral(SCENEVA_LAUNCHER), {QStringLiteral("/bin/mv"), QStringLiteral("-f"), source, target});
        QCOMPARE(run.exitCode, 0);
        const struct stat info = statOf(target);
        QCOMPARE(info.st_uid, uid_t(0));
        QCOMPARE(info.st_gid, gid_t(existing ? 80 : 0));
        QCOMPARE(info.st_mode & 07777, mode_t(existing ? 0640 : 0644));
        QCOMPARE(bytesOf(target), QByteArray("new"));
    }

    void aKillAtAnyStepLeavesTheDestinationWhole_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("mv") << "/bin/mv";
        QTest::newRow("cp") << "/bin/cp";
    }
    void aKillAtAnyStepLeavesTheDestinationWhole()
    {
        QFETCH(QString, tool);
        SecondFilesystem volume;
        if (!volume.isValid())
            QSKIP(volume.reason().constData());
        QTemporaryDir home;
        const QByteArray oldBytes(300000, 'o');
        const QByteArray newBytes(200000, 'n');
        const QString source = home.filePath(QStringLiteral("SArtFile_.bin"));
        const QString target = volume.path() + QStringLiteral("/SArtFile.bin");
        bool finished = false;
        for (int step = 1; step < 40 && !finished; ++step) {
            QVERIFY(writeFile(source, newBytes));
            QVERIFY(writeFile(target, oldBytes));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("SCENEVA_LAUNCHER_KILL_AFTER"), QString::number(step));
            const LauncherRun run = runLauncher(stepped(), {tool, QStringLiteral("-f"), source, target}, environment);
            finished = !run.crashed;
            if (finished)
                QCOMPARE(run.exitCode, 0);
            const QByteArray now = bytesOf(target);
            QVERIFY2(now == oldBytes || now == newBytes, qPrintable(QStringLiteral("step %1").arg(step)));
            // The source goes only once the destination holds the new bytes.
            if (!QFile::exists(source))
                QCOMPARE(now, newBytes);
            if (finished)
                QCOMPARE(QFile::exists(source), tool == u"/bin/cp");
        }
        QVERIFY(finished);
        // The finished run cleared what the killed runs left behind.
        QCOMPARE(QDir(volume.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"SArtFile.bin"});
    }
};

QTEST_GUILESS_MAIN(LauncherTest)
#include "LauncherTest.moc"
