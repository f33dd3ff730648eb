// The launcher runs as root, so it is tested as a program: its refusals, the two commands with
// the tools' results, ownership of what it puts in place, the statuses of its failures, and that
// a kill at any step leaves the destination whole (old or new) across two filesystems. Its
// confinement to the volume is tested in LauncherConfinementTest.

#include "support/LauncherVolume.h"
#include "support/TestFiles.h"

#include "privileged/launcher/LauncherProtocol.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace LauncherProtocol;

struct LauncherRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray output;
    QByteArray errors;
};

LauncherRun runLauncher(const QString& launcher, const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(launcher, arguments);
    process.waitForFinished(20000);
    const QByteArray errors = process.readAllStandardError();
    std::fputs(errors.constData(), stderr);
    return {process.exitCode(), process.exitStatus() == QProcess::CrashExit, process.readAllStandardOutput(), errors};
}

const QString kImage = QStringLiteral("/System/Library/CoreServices/DefaultDesktop.jpg");
const QString kImageFolder = QStringLiteral("/System/Library/CoreServices");
const QString kArtFile = QStringLiteral("/System/Library/PrivateFrameworks/CoreUI.framework/Resources/SArtFile.bin");

// The launcher's command line for a volume root, each path quoted as the program passes it.
QStringList commandLine(const QString& root, const QString& tool, const QString& source, const QString& destination)
{
    return {QStringLiteral("--root"), quotedArgument(root), tool, QStringLiteral("-f"), quotedArgument(source),
            quotedArgument(destination)};
}

// What a folder holds besides the volume's version file.
QStringList entriesBesidesTheSystem(const QString& folder)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.removeOne(QStringLiteral("SystemVersion.plist"));
    return entries;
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
        // %R is the volume's root, %S an existing source, %D the existing login image.
        const QString image = kImage;
        QTest::newRow("another tool") << QStringList{"--root", "%R", "/bin/rm", "-f", "%S", image};
        QTest::newRow("tool by name") << QStringList{"--root", "%R", "mv", "-f", "%S", image};
        QTest::newRow("no root") << QStringList{"/bin/mv", "-f", "%S", image};
        QTest::newRow("root option misspelt") << QStringList{"--rot", "%R", "/bin/mv", "-f", "%S", image};
        QTest::newRow("relative root") << QStringList{"--root", "volume", "/bin/mv", "-f", "%S", image};
        QTest::newRow("relative source") << QStringList{"--root", "%R", "/bin/mv", "-f", "source", image};
        QTest::newRow("dot-dot source") << QStringList{"--root", "%R", "/bin/mv", "-f", "/tmp/../%S", image};
        QTest::newRow("source names a folder") << QStringList{"--root", "%R", "/bin/mv", "-f", "%S/", image};
        QTest::newRow("relative destination") << QStringList{"--root", "%R", "/bin/cp", "-f", "%S", image.mid(1)};
        QTest::newRow("dot-dot destination") << QStringList{"--root", "%R", "/bin/cp", "-f", "%S", "/System/Library/CoreServices/../CoreServices/DefaultDesktop.jpg"};
        QTest::newRow("doubled slash") << QStringList{"--root", "%R", "/bin/cp", "-f", "%S", "//System/Library/CoreServices/DefaultDesktop.jpg"};
        QTest::newRow("trailing slash") << QStringList{"--root", "%R", "/bin/cp", "-f", "%S", image + "/"};
        QTest::newRow("not login artwork") << QStringList{"--root", "%R", "/bin/cp", "-f", "%S", "/System/Library/CoreServices/SystemVersion.plist"};
        QTest::newRow("a host file") << QStringList{"--root", "%R", "/bin/cp", "-f", "%S", "/etc/passwd"};
        QTest::newRow("the volume itself") << QStringList{"--root", "%R", "/bin/cp", "-f", "%S", "/"};
        QTest::newRow("artwork folder, other name") << QStringList{"--root", "%R", "/bin/mv", "-f", "%S", kImageFolder};
        QTest::newRow("missing -f") << QStringList{"--root", "%R", "/bin/mv", "%S", image};
        QTest::newRow("other option") << QStringList{"--root", "%R", "/bin/mv", "-r", "%S", image};
        QTest::newRow("-f twice") << QStringList{"--root", "%R", "/bin/mv", "-f", "-f", "%S", image};
        QTest::newRow("extra argument") << QStringList{"--root", "%R", "/bin/cp", "-f", "%S", image, image};
        QTest::newRow("option-looking path") << QStringList{"--root", "%R", "/bin/cp", "-f", "--target-directory=/", image};
        QTest::newRow("empty source") << QStringList{"--root", "%R", "/bin/mv", "-f", "", image};
        QTest::newRow("empty destination") << QStringList{"--root", "%R", "/bin/mv", "-f", "%S", ""};
        QTest::newRow("nothing") << QStringList{};
        // "=" takes the argument as it is: every path must come in its one quoted form.
        QTest::newRow("root without quotes") << QStringList{"--root", "=%R", "/bin/cp", "-f", "%S", image};
        QTest::newRow("source without quotes") << QStringList{"--root", "%R", "/bin/cp", "-f", "=%S", image};
        QTest::newRow("destination without quotes") << QStringList{"--root", "%R", "/bin/cp", "-f", "%S", "=" + image};
        QTest::newRow("needless escape") << QStringList{"--root", "%R", "/bin/cp", "-f", "%S", "=\"/System/Library/CoreServices/\\x44efaultDesktop.jpg\""};
        QTest::newRow("raw line break in the quotes") << QStringList{"--root", "=\"%R\n\"", "/bin/cp", "-f", "%S", image};
        QTest::newRow("text after the closing quote") << QStringList{"--root", "=\"%R\" x", "/bin/cp", "-f", "%S", image};
        QTest::newRow("quote left open") << QStringList{"--root", "=\"%R", "/bin/cp", "-f", "%S", image};
    }
    void refusesEverythingElseBeforeTouchingAFile()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("volume"));
        const QString source = dir.filePath(QStringLiteral("source.png"));
        const QString destination = root + kImage;
        QVERIFY(writeFile(source, "new"));
        QVERIFY(writeFile(destination, "old"));
        QVERIFY(holdSystem(root));
        static const QStringList asItIs{"--root", "--rot", "/bin/mv", "/bin/cp", "/bin/rm", "mv", "-f", "-r"};
        for (QString& argument : arguments) {
            const bool verbatim = argument.startsWith(u'=');
            if (verbatim)
                argument.remove(0, 1);
            argument.replace(QStringLiteral("%S"), source).replace(QStringLiteral("%R"), root);
            if (!verbatim && !asItIs.contains(argument))
                argument = quotedArgument(argument);
        }
        const LauncherRun run = runLauncher(QStringLiteral(SCENEVA_LAUNCHER), arguments);
        QCOMPARE(run.exitCode, kRefused);
        QVERIFY(!run.output.contains(kMarker));
        QVERIFY(run.errors.contains("refused"));
        QCOMPARE(bytesOf(source), QByteArray("new"));
        QCOMPARE(bytesOf(destination), QByteArray("old"));
        QCOMPARE(entriesBesidesTheSystem(root + kImageFolder), QStringList{"DefaultDesktop.jpg"});
    }

    // The password prompt shows the command line as it is, so a path's quoted form must show all
    // of its bytes on one line, and stand for exactly one path.
    void quotesAPathSoThatThePromptShowsItsBytes_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("quoted");
        QTest::newRow("plain") << QByteArray("/media/u/Macintosh HD") << QByteArray("\"/media/u/Macintosh HD\"");
        QTest::newRow("line break, tab, return") << QByteArray("/a\nb\tc\rd") << QByteArray("\"/a\\nb\\tc\\rd\"");
        QTest::newRow("quotes and a comment") << QByteArray("/m/HD\" /bin/cp -f A B #")
                                              << QByteArray("\"/m/HD\\\" /bin/cp -f A B #\"");
        QTest::newRow("backslash") << QByteArray("/a\\n") << QByteArray("\"/a\\\\n\"");
        QTest::newRow("not UTF-8") << QByteArray("/Macintosh\xe9 HD") << QByteArray("\"/Macintosh\\xe9 HD\"");
        QTest::newRow("UTF-8 is kept") << QByteArray("/Caf\xc3\xa9") << QByteArray("\"/Caf\xc3\xa9\"");
        QTest::newRow("right-to-left override") << QByteArray("/a\xe2\x80\xae" "b") << QByteArray("\"/a\\xe2\\x80\\xaeb\"");
        QTest::newRow("right-to-left mark") << QByteArray("/\xe2\x80\x8fHD") << QByteArray("\"/\\xe2\\x80\\x8fHD\"");
        QTest::newRow("escape and delete") << QByteArray("/\x1b[2J\x7f") << QByteArray("\"/\\x1b[2J\\x7f\"");
        QTest::newRow("C1 control") << QByteArray("/\xc2\x85") << QByteArray("\"/\\xc2\\x85\"");
        QTest::newRow("overlong slash") << QByteArray("/\xc0\xaf") << QByteArray("\"/\\xc0\\xaf\"");
        QTest::newRow("surrogate") << QByteArray("/\xed\xa0\x80") << QByteArray("\"/\\xed\\xa0\\x80\"");
        QTest::newRow("cut-off sequence") << QByteArray("/\xe2\x80") << QByteArray("\"/\\xe2\\x80\"");
    }
    void quotesAPathSoThatThePromptShowsItsBytes()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, quoted);
        const std::string bytes = path.toStdString();
        QCOMPARE(QByteArray::fromStdString(QuotedPath::quoted(bytes)), quoted);
        QCOMPARE(QByteArray::fromStdString(QuotedPath::unquoted(quoted.toStdString()).value_or("(refused)")), path);
        // The quoted form is printable UTF-8 on one line.
        QVERIFY(!quoted.contains('\n') && !quoted.contains('\r'));
        QVERIFY(QString::fromUtf8(quoted).toUtf8() == quoted);
    }

    void takesNoOtherFormOfAPath_data()
    {
        QTest::addColumn<QByteArray>("argument");
        QTest::newRow("no quotes") << QByteArray("/a");
        QTest::newRow("single quotes") << QByteArray("'/a'");
        QTest::newRow("needless escape of a letter") << QByteArray("\"/\\x61\"");
        QTest::newRow("upper-case hex") << QByteArray("\"/\\xE9\"");
        QTest::newRow("raw line break") << QByteArray("\"/a\nb\"");
        QTest::newRow("raw mark") << QByteArray("\"/\xe2\x80\xae\"");
        QTest::newRow("raw byte that is not UTF-8") << QByteArray("\"/\xe9\"");
        QTest::newRow("bare quote inside") << QByteArray("\"/a\"b\"");
        QTest::newRow("unknown escape") << QByteArray("\"/\\q\"");
        QTest::newRow("short hex escape") << QByteArray("\"/\\x6\"");
        QTest::newRow("escape at the end") << QByteArray("\"/\\\"");
        QTest::newRow("one quote") << QByteArray("\"");
    }
    void takesNoOtherFormOfAPath()
    {
        QFETCH(QByteArray, argument);
        QVERIFY(!QuotedPath::unquoted(argument.toStdString()));
    }

    void carriesOutMoveAndCopy_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("folder"); // where the source lies
        QTest::addColumn<QString>("name");   // the source's name
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("existing");
        QTest::newRow("mv over a file") << "/bin/mv" << "staging" << "staged.jpg" << kImage << true;
        QTest::newRow("cp over a file") << "/bin/cp" << "staging" << "backup.jpg" << kImage << true;
        QTest::newRow("mv to a new name") << "/bin/mv" << "staging" << "staged.jpg" << kImage << false;
        QTest::newRow("mv into a folder") << "/bin/mv" << "staging" << "DefaultDesktop.jpg" << kImageFolder << true;
        QTest::newRow("cp into a folder") << "/bin/cp" << "staging" << "DefaultDesktop.jpg" << kImageFolder << false;
        QTest::newRow("art file") << "/bin/mv" << "staging" << "SArtFile_.bin" << kArtFile << true;
        // One argument each: no shell ever reads them.
        QTest::newRow("blank and quotes") << "/bin/mv" << "it's a \"staging\" folder" << "staged .jpg" << kImage << true;
        QTest::newRow("backslash and newline") << "/bin/cp" << "back\\slash\nnew line" << "DefaultDesktop.jpg" << kImageFolder << true;
        QTest::newRow("leading dash") << "/bin/mv" << "-f" << "-f" << kImage << false;
    }
    void carriesOutMoveAndCopy()
    {
        QFETCH(QString, tool);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, destination);
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("volume"));
        const QString source = dir.filePath(folder + u'/' + name);
        const QString target = root + (destination == kImageFolder ? kImage : destination);
        QVERIFY(writeFile(source, "new bytes"));
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QVERIFY(holdSystem(root));
        if (existing)
            QVERIFY(writeFile(target, "old"));

        const LauncherRun run = runLauncher(QStringLiteral(SCENEVA_LAUNCHER), commandLine(root, tool, source, destination));
        QCOMPARE(run.exitCode, kDone);
        QCOMPARE(run.output, QByteArray(1, kMarker));
        QCOMPARE(bytesOf(target), QByteArray("new bytes"));
        QCOMPARE(QFile::exists(source), tool == u"/bin/cp");
        // Nothing but the result in the system folder: no temporary file left behind.
        QCOMPARE(entriesBesidesTheSystem(QFileInfo(target).path()), QStringList{QFileInfo(target).fileName()});
    }

    void failsWithoutTouchingTheDestination_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("status");
        QTest::newRow("missing source") << "missing" << kFailed;
        QTest::newRow("source is a folder") << "folder" << kRefused;
        QTest::newRow("source is a FIFO") << "fifo" << kRefused;
        QTest::newRow("destination is a folder") << "nested" << kRefused;
        QTest::newRow("same file") << "same" << kRefused;
    }
    void failsWithoutTouchingTheDestination()
    {
        QFETCH(QString, situation);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("volume"));
        QString source = dir.filePath(QStringLiteral("DefaultDesktop.jpg"));
        QString destination = kImageFolder;
        const QString folder = root + kImageFolder;
        QVERIFY(writeFile(folder + QStringLiteral("/kept.png"), "old"));
        QVERIFY(holdSystem(root));
        if (situation == u"folder")
            QVERIFY(QDir().mkpath(source));
        if (situation == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        if (situation == u"nested") {
            QVERIFY(writeFile(source, "new"));
            QVERIFY(QDir(folder).mkpath(QStringLiteral("DefaultDesktop.jpg")));
        }
        if (situation == u"same") {
            source = root + kImage;
            destination = kImage;
            QVERIFY(writeFile(source, "old"));
        }
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const LauncherRun run = runLauncher(QStringLiteral(SCENEVA_LAUNCHER), commandLine(root, QStringLiteral("/bin/mv"), source, destination));
        QCOMPARE(run.exitCode, status);
        // Only a command that was accepted says it starts.
        QCOMPARE(run.output, status == kRefused ? QByteArray() : QByteArray(1, kMarker));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QCOMPARE(bytesOf(folder + QStringLiteral("/kept.png")), QByteArray("old"));
    }

    void keepsTheOwnerAndModeButNoSetIdBit_data()
    {
        QTest::addColumn<int>("existingMode"); // 0: no file to replace
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("group");
        QTest::newRow("replaced file's owner and mode") << 0640 << 0640 << 80;
        QTest::newRow("set-uid is not carried over") << 04755 << 0755 << 80;
        QTest::newRow("set-gid is not carried over") << 02750 << 0750 << 80;
        QTest::newRow("new file: root and 0644") << 0 << 0644 << 0;
    }
    void keepsTheOwnerAndModeButNoSetIdBit()
    {
        QFETCH(int, existingMode);
        QFETCH(int, mode);
        QFETCH(int, group);
        if (::geteuid() != 0)
            QSKIP("giving a file to another owner needs root");
        SecondFilesystem volume;
        if (!volume.isValid())
            QSKIP(volume.reason().constData());
        QTemporaryDir home;
        const QString source = home.filePath(QStringLiteral("staged.png"));
        const QString target = volume.path() + kImage;
        QVERIFY(writeFile(source, "new"));
        // The staged file is writable by everyone, and even set-uid: none of it may reach the system.
        QCOMPARE(::chmod(QFile::encodeName(source).constData(), 04777), 0);
        QVERIFY(holdSystem(volume.path()));
        if (existingMode != 0) {
            QVERIFY(writeFile(target, "old"));
            QCOMPARE(::chown(QFile::encodeName(target).constData(), 0, 80), 0);
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(existingMode)), 0);
        }
        const LauncherRun run = runLauncher(QStringLiteral(SCENEVA_LAUNCHER), commandLine(volume.path(), QStringLiteral("/bin/mv"), source, kImage));
        QCOMPARE(run.exitCode, kDone);
        const struct stat info = statOf(target);
        QCOMPARE(info.st_uid, uid_t(0));
        QCOMPARE(info.st_gid, gid_t(group));
        QCOMPARE(info.st_mode & 07777, mode_t(mode));
        QCOMPARE(bytesOf(target), QByteArray("new"));
    }

    // The system said no: the status names the cause, the destination and the source stay.
    void aFailureTellsItsCause_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only volume") << true;
        QTest::newRow("full volume") << false;
    }
    void aFailureTellsItsCause()
    {
        QFETCH(bool, readOnly);
        SecondFilesystem volume;
        if (!volume.isValid())
            QSKIP(volume.reason().constData());
        QTemporaryDir home;
        const QString source = home.filePath(QStringLiteral("DefaultDesktop.jpg"));
        const QString target = volume.path() + kImage;
        QVERIFY(writeFile(source, QByteArray(1 << 20, 'n')));
        QVERIFY(writeFile(target, "old"));
        QVERIFY(holdSystem(volume.path()));
        const QByteArray path = QFile::encodeName(volume.path());
        if (readOnly) {
            QCOMPARE(::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr), 0);
            QCOMPARE(::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
        } else {
            // Fill the volume up to its last few blocks.
            QFile filler(volume.path() + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        const LauncherRun run = runLauncher(QStringLiteral(SCENEVA_LAUNCHER), commandLine(volume.path(), QStringLiteral("/bin/mv"), source, kImageFolder));
        if (readOnly)
            ::umount2(path.constData(), MNT_DETACH);
        QCOMPARE(run.exitCode, readOnly ? kReadOnly : kNoSpace);
        QCOMPARE(run.output, QByteArray(1, kMarker));
        QVERIFY(run.errors.contains(readOnly ? "Read-only file system" : "No space left on device"));
        QCOMPARE(bytesOf(target), QByteArray("old"));
        QVERIFY(QFile::exists(source));
        QCOMPARE(entriesBesidesTheSystem(volume.path() + kImageFolder), QStringList{"DefaultDesktop.jpg"});
    }

    // With an unnamed temporary file (tmpfs has them) a kill leaves nothing behind, except right
    // between the link to its temporary name and the rename; with the named one that file
    // systems without them get, the next run clears what a kill left.
    void aKillAtAnyStepLeavesTheDestinationWhole_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("named");
        QTest::newRow("mv") << "/bin/mv" << false;
        QTest::newRow("cp") << "/bin/cp" << false;
        QTest::newRow("mv, named temporary") << "/bin/mv" << true;
        QTest::newRow("cp, named temporary") << "/bin/cp" << true;
    }
    void aKillAtAnyStepLeavesTheDestinationWhole()
    {
        QFETCH(QString, tool);
        QFETCH(bool, named);
        SecondFilesystem volume;
        if (!volume.isValid())
            QSKIP(volume.reason().constData());
        QTemporaryDir home;
        const QByteArray oldBytes(300000, 'o');
        const QByteArray newBytes(200000, 'n');
        const QString source = home.filePath(QStringLiteral("SArtFile_.bin"));
        const QString target = volume.path() + kArtFile;
        QVERIFY(holdSystem(volume.path()));
        bool finished = false;
        int leftOver = 0; // killed runs that left a temporary file
        for (int step = 1; step < 40 && !finished; ++step) {
            QVERIFY(writeFile(source, newBytes));
            QVERIFY(writeFile(target, oldBytes));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("SCENEVA_LAUNCHER_KILL_AFTER"), QString::number(step));
            if (named)
                environment.insert(QStringLiteral("SCENEVA_LAUNCHER_NAMED_TEMPORARY"), QStringLiteral("1"));
            const LauncherRun run = runLauncher(stepped(), commandLine(volume.path(), tool, source, kArtFile), environment);
            finished = !run.crashed;
            if (!finished && QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden).size() > 1)
                ++leftOver;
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
        if (named)
            QVERIFY(leftOver >= 4); // after the creation, write, owner, mode and sync at least
        else
            QVERIFY(leftOver <= 1);
        // The finished run cleared what the killed runs left behind.
        QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"SArtFile.bin"});
    }
};

QTEST_GUILESS_MAIN(LauncherTest)
#include "LauncherTest.moc"
