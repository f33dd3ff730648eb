/*
 * A Qt test that checks FileHandle against the real disk, and against /bin/sh for the shell form
 * of a path. QTest runs init before each private slot, so every test builds its own files, links,
 * FIFOs and device nodes in a fresh temporary directory. It then compares what FileHandle reports,
 * reads or copies with what std::filesystem and POSIX calls see there. The volume tests build a
 * small tree and a host file outside it, and check that a handle rooted at a volume never
 * resolves, reads or copies outside that tree.
 */
#include "support/TestFiles.h"

#include "platform/FileHandle.h"
#include "platform/MissingObject.h"
#include "platform/Picture.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What /bin/sh makes of a word, byte for byte.
QByteArray readBackThroughShell(const QByteArray& word)
{
    // The word follows printf '%s' unquoted, so sh prints exactly the word's bytes only if its
    // quoting holds. If it split into several words, printf would print them joined with no
    // blanks, and the comparison would fail.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-s")});
    shell.waitForStarted();
    shell.write("printf '%s' " + word + "\n");
    // Closing stdin ends the shell's script, so it exits; without this, waitForFinished would wait
    // until its default timeout.
    shell.closeWriteChannel();
    shell.waitForFinished();
    return shell.readAllStandardOutput();
}

void writeFile(const fs::path& path, const std::string& content)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete when this returns.
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace

// Each private slot is one test; init gives each its own empty directory under m_root.
class FileHandleTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which by default removes its
        // directory, so no test sees another's files.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = fs::path(m_dir->path().toStdString());
    }

    void shellFormReadsBackAsTheNativePathForEveryByte()
    {
        QStringList failures;
        // Byte 0 is left out because a POSIX file name cannot hold it. The loop checks 255 bytes
        // with two names each, 510 shell runs; byte 47 ('/') splits the name into two components,
        // which must still round trip.
        for (int byte = 1; byte <= 255; ++byte) {
            // A name holds the byte between two letters, and alone at the end where a shell
            // treats some bytes differently.
            for (const std::string& name : {std::string("a") + char(byte) + "b", std::string("z") + char(byte)}) {
                // The blank in the folder name puts a space in every path, so unquoted word
                // splitting would show up. The files are never created; only the path text is
                // tested.
                const FileHandle handle(m_root / "dir with blank" / name);
                const QByteArray native = QByteArray::fromStdString(handle.nativePath().native());
                // Failures are collected rather than stopping at the first, so one run lists every
                // bad byte.
                if (readBackThroughShell(handle.shellPath()) != native)
                    failures << QStringLiteral("byte %1 gives %2").arg(byte).arg(QString::fromLatin1(handle.shellPath()));
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }

    void shellFormOfAHostileNameRunsNothing()
    {
        // The name mixes a quote breakout, both forms of command substitution, a glob, a newline
        // and control operators. If any escaped the quoting, the shell would create one of the
        // pwned files.
        const QByteArray hostile = "x'; touch pwned; echo \"$(touch pwned2)`touch pwned3` *\n;|&<>";
        const FileHandle handle(m_root / hostile.toStdString());
        QProcess shell;
        // The shell runs in the test's directory, so any touch that ran would create its file
        // under m_root, where the checks below look.
        shell.setWorkingDirectory(m_dir->path());
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-s")});
        shell.waitForStarted();
        shell.write("printf '%s' " + handle.shellPath() + "\n");
        shell.closeWriteChannel();
        shell.waitForFinished();
        QCOMPARE(shell.readAllStandardOutput(), QByteArray::fromStdString(handle.nativePath().native()));
        for (const char* planted : {"pwned", "pwned2", "pwned3"})
            QVERIFY(!fs::exists(m_root / planted));
    }

    // A handle for a missing item is not empty, but the child of a missing item or of a plain file
    // is. A default-constructed handle throws MissingObject rather than answering.
    void emptyHandleThrowsAndChildOfMissingFolderIsEmpty()
    {
        const FileHandle root(m_root);
        const FileHandle missing = root.child(QStringLiteral("missing"));
        QVERIFY(!missing.isEmpty());
        QVERIFY(!missing.exists());
        QVERIFY(missing.child(QStringLiteral("below")).isEmpty());
        writeFile(m_root / "plain", "x");
        QVERIFY(root.child(QStringLiteral("plain")).child(QStringLiteral("below")).isEmpty());

        const FileHandle empty;
        QVERIFY_THROWS_EXCEPTION(MissingObject, empty.exists());
        QVERIFY_THROWS_EXCEPTION(MissingObject, empty.child(QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(MissingObject, empty.createFolder());
        QVERIFY_THROWS_EXCEPTION(MissingObject, empty.shellPath());
    }

    void entriesAreTakenAsThemselves()
    {
        fs::create_directories(m_root / "folder" / "inner");
        fs::create_directories(m_root / "target");
        writeFile(m_root / "target" / "keep", "precious");
        fs::create_directory_symlink(m_root / "target", m_root / "folder" / "b-link");
        fs::create_symlink(m_root / "nowhere", m_root / "folder" / "c-dangling");
        writeFile(m_root / "folder" / "a-file", "1");

        // The prefixes put the names in the order a-file, b-link, c-dangling, inner. The test
        // expects entry to number them in that order from 1, with 0 and 5 giving empty handles.
        const FileHandle folder = FileHandle(m_root).child(QStringLiteral("folder"));
        QCOMPARE(folder.count(), 4);
        const QStringList expected = {QStringLiteral("a-file"), QStringLiteral("b-link"),
                                      QStringLiteral("c-dangling"), QStringLiteral("inner")};
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(folder.entry(i).name(), expected[i - 1]);
        QVERIFY(folder.entry(0).isEmpty());
        QVERIFY(folder.entry(5).isEmpty());

        // Entry 2 is a link to a folder. The test expects it to count as existing but not as a
        // folder, and expects the dangling link at entry 3 to exist; so these answers are about
        // the entry itself.
        const FileHandle link = folder.entry(2);
        QVERIFY(link.exists());
        QVERIFY(!link.isFolder());
        QVERIFY(folder.entry(3).exists());
        QVERIFY(folder.entry(4).isFolder());
        QVERIFY(link.remove());
        // symlink_status looks at the link itself; fs::exists on the path would follow it to the
        // target, which still exists.
        QVERIFY(!fs::exists(fs::symlink_status(m_root / "folder" / "b-link")));
        // Removing the link must leave the folder it points to and that folder's file untouched.
        QCOMPARE(bytesOf(m_root / "target" / "keep"), std::string("precious"));
    }

    void copyIntoKeepsTheNameAndReplacesWhole()
    {
        fs::create_directories(m_root / "src");
        fs::create_directories(m_root / "dst");
        // 3 << 20 is 3,145,728 bytes, replacing a 3-byte "old". Comparing the whole content shows
        // no old byte survives and nothing is cut short.
        writeFile(m_root / "src" / "image.jpg", std::string(3 << 20, 'n'));
        writeFile(m_root / "dst" / "image.jpg", "old");
        const FileHandle source = FileHandle(m_root / "src" / "image.jpg");
        QVERIFY(source.copyInto(FileHandle(m_root / "dst")));
        QCOMPARE(bytesOf(m_root / "dst" / "image.jpg"), std::string(3 << 20, 'n'));
        // A count of one shows no temporary file was left beside the copy.
        QCOMPARE(int(std::distance(fs::directory_iterator(m_root / "dst"), fs::directory_iterator())), 1);
    }

    void failedCopyLeavesNoTraceAndTheOldFileIntact()
    {
        fs::create_directories(m_root / "dst");
        fs::create_directories(m_root / "a-folder");
        // A file named like the source folder sits in dst, so a failed copy of that folder would
        // show as a change to it.
        writeFile(m_root / "dst" / "a-folder", "old");
        const FileHandle destination(m_root / "dst");
        // Three refusals in turn: a missing source, a folder as source, and a destination folder
        // that does not exist.
        QVERIFY(!FileHandle(m_root / "missing.jpg").copyInto(destination));
        QVERIFY(!FileHandle(m_root / "a-folder").copyInto(destination));
        QVERIFY(!FileHandle(m_root / "dst" / "a-folder").copyInto(FileHandle(m_root / "no-such-folder")));
        QCOMPARE(bytesOf(m_root / "dst" / "a-folder"), std::string("old"));
        QCOMPARE(int(std::distance(fs::directory_iterator(m_root / "dst"), fs::directory_iterator())), 1);
    }

    // A FIFO on a foreign volume would block a plain open() until someone writes to it.
    void specialFilesAreRefusedWithoutBlocking()
    {
        fs::create_directories(m_root / "dst");
        // The FIFO has no writer, so any open that waited for one would hang this test instead of
        // failing it.
        QCOMPARE(::mkfifo((m_root / "DefaultDesktop.jpg").c_str(), 0644), 0);
        const FileHandle fifo(m_root / "DefaultDesktop.jpg");
        QCOMPARE(fifo.openForReading(), -1);
        QVERIFY(!fifo.readAll(1024));
        QVERIFY(!fifo.readHead(8));
        QVERIFY(!openPicture(fifo));
        QVERIFY(!fifo.copyInto(FileHandle(m_root / "dst")));
        QVERIFY(fs::is_empty(m_root / "dst"));
    }

    // A volume from another machine is resolved as if its root were "/". Each row makes the
    // volume's CoreServices/DefaultDesktop.jpg something else; "host" is a file outside the
    // volume that nothing may read.
    void volumePathsStayOnTheVolume_data()
    {
        QTest::addColumn<QString>("kind");
        // The empty QByteArray marks a row where every read and copy must be refused.
        QTest::addColumn<QByteArray>("content"); // what a copy holds; empty: refused
        QTest::addColumn<bool>("link");        // the item itself is a link

        QTest::newRow("plain file") << QStringLiteral("plain") << QByteArray("volume image") << false;
        QTest::newRow("absolute link into the volume") << QStringLiteral("absolute-inside") << QByteArray("moved image") << true;
        QTest::newRow("relative link within the volume") << QStringLiteral("relative-inside") << QByteArray("moved image") << true;
        QTest::newRow("absolute link to a host file") << QStringLiteral("absolute-host") << QByteArray() << true;
        // Eight ".." steps would leave the volume on a host, but inside the volume they stop at
        // its root, so the link reaches the volume's own etc/os-release.
        QTest::newRow("dot-dot link climbing out") << QStringLiteral("climbing") << QByteArray("volume's own os-release") << true;
        QTest::newRow("link to /dev/zero") << QStringLiteral("dev-zero") << QByteArray() << true;
        QTest::newRow("FIFO") << QStringLiteral("fifo") << QByteArray() << false;
        QTest::newRow("zero device on the volume") << QStringLiteral("device") << QByteArray() << false;
        QTest::newRow("huge sparse file") << QStringLiteral("sparse") << QByteArray() << false;
        QTest::newRow("folder") << QStringLiteral("folder") << QByteArray() << false;
        // The folder link's absolute target is read inside the volume, where no such path exists,
        // so the walk stops there.
        QTest::newRow("its folder links to a host folder") << QStringLiteral("folder-to-host") << QByteArray() << false;
        QTest::newRow("its folder links inside the volume") << QStringLiteral("folder-inside") << QByteArray("other folder's image") << false;
    }
    void volumePathsStayOnTheVolume()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(bool, link);
        const fs::path volume = m_root / "volume";
        const fs::path services = volume / "System/Library/CoreServices";
        const fs::path image = services / "DefaultDesktop.jpg";
        fs::create_directories(services);
        fs::create_directories(volume / "etc");
        fs::create_directories(m_root / "home");
        writeFile(volume / "etc/os-release", "volume's own os-release");
        writeFile(services / "Moved.jpg", "moved image");
        writeFile(m_root / "host-secret", "host secret");
        if (kind == u"plain")
            writeFile(image, "volume image");
        else if (kind == u"absolute-inside")
            fs::create_symlink("/System/Library/CoreServices/Moved.jpg", image);
        else if (kind == u"relative-inside")
            fs::create_symlink("../CoreServices/Moved.jpg", image);
        else if (kind == u"absolute-host")
            fs::create_symlink(m_root / "host-secret", image);
        else if (kind == u"climbing")
            fs::create_symlink("../../../../../../../../etc/os-release", image);
        else if (kind == u"dev-zero")
            fs::create_symlink("/dev/zero", image);
        else if (kind == u"fifo")
            QCOMPARE(::mkfifo(image.c_str(), 0644), 0);
        else if (kind == u"folder")
            fs::create_directories(image);
        // This branch stands outside the else-if chain so it can skip the row; mknod of a
        // character device usually needs privilege.
        if (kind == u"device" && ::mknod(image.c_str(), S_IFCHR | 0644, makedev(1, 5)) != 0)
            QSKIP("making a device node needs the right to do so");
        if (kind == u"folder-inside") {
            fs::create_directories(volume / "System/Library/Other");
            writeFile(volume / "System/Library/Other/DefaultDesktop.jpg", "other folder's image");
            // The real folder, Moved.jpg included, is removed and replaced by a folder link. For
            // folder-inside, the link's absolute target is read from the volume root, so it leads
            // to System/Library/Other.
            fs::remove_all(services);
            fs::create_directory_symlink("/System/Library/Other", services);
        }
        if (kind == u"folder-to-host") {
            fs::create_directories(m_root / "host-folder");
            writeFile(m_root / "host-folder/DefaultDesktop.jpg", "host image");
            fs::remove_all(services);
            fs::create_directory_symlink(m_root / "host-folder", services);
        }
        if (kind == u"sparse") {
            writeFile(image, "x");
            // resize_file makes a sparse file one byte over the limit without writing that many
            // bytes. isRegularFile must then reject it for size alone.
            fs::resize_file(image, uintmax_t(kMaxVolumeFileBytes) + 1);
        }

        // The handle is built one name at a time from the volume root, so each folder on the way
        // is resolved inside the volume.
        const FileHandle handle = FileHandle::volumeRoot(volume)
                                      .child(QStringLiteral("System"))
                                      .child(QStringLiteral("Library"))
                                      .child(QStringLiteral("CoreServices"))
                                      .child(QStringLiteral("DefaultDesktop.jpg"));
        // Only the folder-to-host row may stop the walk; its empty content and the still-empty
        // home confirm nothing was read or copied.
        if (handle.isEmpty()) {
            // The walk stopped at a folder that does not resolve inside the volume.
            QVERIFY(content.isEmpty());
            QCOMPARE(kind, QStringLiteral("folder-to-host"));
            QVERIFY(fs::is_empty(m_root / "home"));
            return;
        }
        // nativePath keeps the path as walked, even when the item or its folder is a link.
        QVERIFY(handle.nativePath() == image);
        QCOMPARE(handle.isLink(), link);
        // A command is given the path resolution found, which never leaves the volume.
        QVERIFY(handle.resolvedPath().native().starts_with(volume.native() + '/'));
        // The shell form carries the resolved path, not the native one, so a command never follows
        // a link out of the volume.
        QCOMPARE(readBackThroughShell(handle.shellPath()), QByteArray::fromStdString(handle.resolvedPath().native()));
        // A command that replaces the item replaces it where it lies, a link itself included,
        // and a command given its folder gets the folder resolution found.
        QVERIFY(handle.replacementPath() == handle.parent().resolvedPath() / "DefaultDesktop.jpg");
        QVERIFY(handle.parent().replacementPath() == handle.parent().resolvedPath());
        QVERIFY(handle.parent().replacementPath().native().starts_with(volume.native() + '/'));
        const bool readable = !content.isEmpty();
        // isRegularFile takes a byte limit; every refused row, the sparse file included, must fail
        // it.
        QCOMPARE(handle.isRegularFile(kMaxVolumeFileBytes), readable);
        // The limit is 1 << 20, 1,048,576 bytes, far above any content here, so only the kind of
        // item decides.
        const auto read = handle.readAll(1 << 20);
        QCOMPARE(read.value_or("<refused>"), readable ? content : QByteArray("<refused>"));
        const FileHandle home(m_root / "home");
        QCOMPARE(handle.copyInto(home), readable);
        // For readable rows the copy's bytes must equal the content the resolved item holds.
        QCOMPARE(QByteArray::fromStdString(bytesOf(m_root / "home/DefaultDesktop.jpg")), content);
        // Nothing else was left in the home, not even a half-written temporary file.
        QCOMPARE(int(std::distance(fs::directory_iterator(m_root / "home"), fs::directory_iterator())),
                 readable ? 1 : 0);
        if (readable) {
            // A command that follows links itself must be given the file resolution found.
            QCOMPARE(QByteArray::fromStdString(bytesOf(handle.resolvedPath())), content);
        }
        // ".." from the volume's root is the root itself.
        QVERIFY(FileHandle::volumeRoot(volume).parent().isEmpty());
        // The host file must be unchanged after every row.
        QCOMPARE(bytesOf(m_root / "host-secret"), std::string("host secret"));
    }

    // A copy is a plain file of the user running the program: no set-id bits, no write access
    // for others, whatever the source's bits were.
    void copiesArePlainFiles_data()
    {
        QTest::addColumn<int>("sourceMode");
        // 06777 sets setuid, setgid and every permission bit; 01777 adds the sticky bit; 0400
        // leaves only the owner read bit. Each must still give a 0644 copy.
        QTest::newRow("6777") << 06777;
        QTest::newRow("0666") << 0666;
        QTest::newRow("1777") << 01777;
        QTest::newRow("0400") << 0400;
    }
    void copiesArePlainFiles()
    {
        QFETCH(int, sourceMode);
        fs::create_directories(m_root / "volume/System");
        fs::create_directories(m_root / "dst");
        writeFile(m_root / "volume/System/image.jpg", "image");
        QCOMPARE(::chmod((m_root / "volume/System/image.jpg").c_str(), mode_t(sourceMode)), 0);
        // The same file is copied once through a volume handle and once through a plain one; the
        // second copy replaces the first.
        for (const FileHandle& source : {FileHandle::volumeRoot(m_root / "volume").child(QStringLiteral("System")).child(QStringLiteral("image.jpg")),
                                         FileHandle(m_root / "volume/System/image.jpg")}) {
            QVERIFY(source.copyInto(FileHandle(m_root / "dst")));
            struct stat info {};
            QCOMPARE(::lstat((m_root / "dst/image.jpg").c_str(), &info), 0);
            QVERIFY(S_ISREG(info.st_mode));
            // Masking with 07777 keeps the permission and special bits and drops the file-type
            // bits.
            QCOMPARE(int(info.st_mode & 07777), 0644);
            QCOMPARE(info.st_uid, ::getuid());
            QCOMPARE(bytesOf(m_root / "dst/image.jpg"), std::string("image"));
        }
    }

    // A stamp tells one version of a file from the next, through a link as well; anything that
    // is not a regular file has none.
    void stampChangesWithTheFile()
    {
        writeFile(m_root / "picture.jpg", "first");
        fs::create_symlink("picture.jpg", m_root / "link.jpg");
        fs::create_directory(m_root / "folder");
        const FileHandle file(m_root / "picture.jpg");
        const QByteArray first = file.stamp();
        QVERIFY(!first.isEmpty());
        QCOMPARE(file.stamp(), first);
        // The relative link target resolves beside the link, so the stamp through the link equals
        // the file's own.
        QCOMPARE(FileHandle(m_root / "link.jpg").stamp(), first);
        writeFile(m_root / "picture.jpg", "second, longer");
        QVERIFY(file.stamp() != first);
        // The same size and content written again still counts as a change.
        const QByteArray second = file.stamp();
        ::usleep(2000);
        // The same bytes and size are written 2 ms later; the stamp must still change, so it is
        // not taken from size or content alone.
        writeFile(m_root / "picture.jpg", "second, longer");
        QVERIFY(file.stamp() != second);
        QVERIFY(FileHandle(m_root / "folder").stamp().isEmpty());
        QVERIFY(FileHandle(m_root / "missing.jpg").stamp().isEmpty());
    }

    // A settled stamp is given only for a file neither modified nor changed since the limit, and
    // it moves on with any change, also one that puts the modification time back as it was.
    void settledStampVouchesOnlyForAFileLeftAlone()
    {
        writeFile(m_root / "picture.jpg", "first");
        fs::create_directory(m_root / "folder");
        const FileHandle file(m_root / "picture.jpg");
        const QDateTime now = QDateTime::currentDateTime();
        // The file was written just now, after a limit three seconds back, so no settled stamp is
        // given.
        QVERIFY(file.settledStamp(now.addSecs(-3)).isEmpty());
        // A limit 60 seconds ahead is later than any change to the file, so the settled stamp
        // equals the plain stamp.
        const QByteArray settled = file.settledStamp(now.addSecs(60));
        QCOMPARE(settled, file.stamp());
        QVERIFY(!settled.isEmpty());

        struct stat before {};
        QCOMPARE(::stat((m_root / "picture.jpg").c_str(), &before), 0);
        ::usleep(20000);
        // "other" has the same 5 bytes as "first", and utimensat then puts the access and
        // modification times back. The stamp must still differ, so it covers more than size and
        // modification time.
        writeFile(m_root / "picture.jpg", "other");
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, (m_root / "picture.jpg").c_str(), times, 0), 0);
        QVERIFY(file.stamp() != settled);
        const QByteArray rewritten = file.stamp();
        ::usleep(20000);
        // chmod changes only the mode and the status change time, yet the stamp must move.
        QCOMPARE(::chmod((m_root / "picture.jpg").c_str(), 0600), 0);
        QVERIFY(file.stamp() != rewritten);

        QVERIFY(FileHandle(m_root / "folder").settledStamp(now.addSecs(60)).isEmpty());
        QVERIFY(FileHandle(m_root / "missing.jpg").settledStamp(now.addSecs(60)).isEmpty());
    }

    void readAllStopsAtItsLimit()
    {
        writeFile(m_root / "small", std::string(100, 's'));
        writeFile(m_root / "big", std::string(101, 'b'));
        // The limit is inclusive: 100 bytes under a limit of 100 are read, and 101 are refused as
        // a whole.
        QCOMPARE(FileHandle(m_root / "small").readAll(100).value_or("<refused>"), QByteArray(100, 's'));
        QVERIFY(!FileHandle(m_root / "big").readAll(100));
    }

    void readHeadGivesTheFirstBytesOnly()
    {
        writeFile(m_root / "long", "0123456789");
        writeFile(m_root / "short", "012");
        writeFile(m_root / "empty", "");
        // readHead gives at most the asked count: 8 of 10 bytes, all 3 of a short file, and an
        // empty but present result for an empty file. A missing item or a folder gives none.
        QCOMPARE(FileHandle(m_root / "long").readHead(8).value_or("<refused>"), QByteArray("01234567"));
        QCOMPARE(FileHandle(m_root / "short").readHead(8).value_or("<refused>"), QByteArray("012"));
        QCOMPARE(FileHandle(m_root / "empty").readHead(8).value_or("<refused>"), QByteArray());
        QVERIFY(!FileHandle(m_root / "missing").readHead(8));
        fs::create_directories(m_root / "folder");
        QVERIFY(!FileHandle(m_root / "folder").readHead(8));
    }

    void renameAndRemove()
    {
        fs::create_directories(m_root / "empty");
        fs::create_directories(m_root / "full");
        writeFile(m_root / "full" / "x", "1");
        writeFile(m_root / "a.png", "png");
        FileHandle file(m_root / "a.png");
        // rename changes the handle itself, which is why it is not const, so name() reports the
        // new name.
        QVERIFY(file.rename(QStringLiteral("DefaultDesktop.jpg")));
        QCOMPARE(file.name(), QStringLiteral("DefaultDesktop.jpg"));
        QCOMPARE(bytesOf(m_root / "DefaultDesktop.jpg"), std::string("png"));
        QVERIFY(FileHandle(m_root / "empty").remove());
        // A folder that still holds a file is not removed, and its content stays.
        QVERIFY(!FileHandle(m_root / "full").remove());
        QVERIFY(fs::exists(m_root / "full" / "x"));
    }

private:
    // Owns the temporary directory; destroying it removes the directory and everything the test
    // made.
    std::unique_ptr<QTemporaryDir> m_dir;
    fs::path m_root;
};

// Runs the tests with a core application only, as no widgets are needed; the moc include is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(FileHandleTest)
#include "FileHandleTest.moc"
