#include "platform/FileHandle.h"
#include "platform/MissingObject.h"
#include "platform/Picture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What /bin/sh makes of a word, byte for byte.
QByteArray readBackThroughShell(const QByteArray& word)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-s")});
    shell.waitForStarted();
    shell.write("printf '%s' " + word + "\n");
    shell.closeWriteChannel();
    shell.waitForFinished();
    return shell.readAllStandardOutput();
}

void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

class FileHandleTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_root = fs::path(m_dir->path().toStdString());
    }

    void shellFormReadsBackAsTheNativePathForEveryByte()
    {
        QStringList failures;
        for (int byte = 1; byte <= 255; ++byte) {
            // A name holds the byte between two letters, and alone at the end where a shell
            // treats some bytes differently.
            for (const std::string& name : {std::string("a") + char(byte) + "b", std::string("z") + char(byte)}) {
                const FileHandle handle(m_root / "dir with blank" / name);
                const QByteArray native = QByteArray::fromStdString(handle.nativePath().native());
                if (readBackThroughShell(handle.shellPath()) != native)
                    failures << QStringLiteral("byte %1 gives %2").arg(byte).arg(QString::fromLatin1(handle.shellPath()));
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    }

    void shellFormOfAHostileNameRunsNothing()
    {
        const QByteArray hostile = "x'; touch pwned; echo \"$(touch pwned2)`touch pwned3` *\n;|&<>";
        const FileHandle handle(m_root / hostile.toStdString());
        QProcess shell;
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

        const FileHandle folder = FileHandle(m_root).child(QStringLiteral("folder"));
        QCOMPARE(folder.count(), 4);
        const QStringList expected = {QStringLiteral("a-file"), QStringLiteral("b-link"),
                                      QStringLiteral("c-dangling"), QStringLiteral("inner")};
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(folder.entry(i).name(), expected[i - 1]);
        QVERIFY(folder.entry(0).isEmpty());
        QVERIFY(folder.entry(5).isEmpty());

        const FileHandle link = folder.entry(2);
        QVERIFY(link.exists());
        QVERIFY(!link.isFolder());
        QVERIFY(folder.entry(3).exists());
        QVERIFY(folder.entry(4).isFolder());
        QVERIFY(link.remove());
        QVERIFY(!fs::exists(fs::symlink_status(m_root / "folder" / "b-link")));
        QCOMPARE(readFile(m_root / "target" / "keep"), std::string("precious"));
    }

    void copyIntoKeepsTheNameAndReplacesWhole()
    {
        fs::create_directories(m_root / "src");
        fs::create_directories(m_root / "dst");
        writeFile(m_root / "src" / "image.jpg", std::string(3 << 20, 'n'));
        writeFile(m_root / "dst" / "image.jpg", "old");
        const FileHandle source = FileHandle(m_root / "src" / "image.jpg");
        QVERIFY(source.copyInto(FileHandle(m_root / "dst")));
        QCOMPARE(readFile(m_root / "dst" / "image.jpg"), std::string(3 << 20, 'n'));
        QCOMPARE(int(std::distance(fs::directory_iterator(m_root / "dst"), fs::directory_iterator())), 1);
    }

    void failedCopyLeavesNoTraceAndTheOldFileIntact()
    {
        fs::create_directories(m_root / "dst");
        fs::create_directories(m_root / "a-folder");
        writeFile(m_root / "dst" / "a-folder", "old");
        const FileHandle destination(m_root / "dst");
        QVERIFY(!FileHandle(m_root / "missing.jpg").copyInto(destination));
        QVERIFY(!FileHandle(m_root / "a-folder").copyInto(destination));
        QVERIFY(!FileHandle(m_root / "dst" / "a-folder").copyInto(FileHandle(m_root / "no-such-folder")));
        QCOMPARE(readFile(m_root / "dst" / "a-folder"), std::string("old"));
        QCOMPARE(int(std::distance(fs::directory_iterator(m_root / "dst"), fs::directory_iterator())), 1);
    }

    // A FIFO on a foreign volume would block a plain open() until someone writes to it.
    void specialFilesAreRefusedWithoutBlocking()
    {
        fs::create_directories(m_root / "dst");
        QCOMPARE(::mkfifo((m_root / "DefaultDesktop.jpg").c_str(), 0644), 0);
        const FileHandle fifo(m_root / "DefaultDesktop.jpg");
        QCOMPARE(fifo.openForReading(), -1);
        QVERIFY(!fifo.readAll());
        QVERIFY(!openPicture(fifo));
        QVERIFY(!fifo.copyInto(FileHandle(m_root / "dst")));
        QVERIFY(fs::is_empty(m_root / "dst"));
    }

    void renameAndRemove()
    {
        fs::create_directories(m_root / "empty");
        fs::create_directories(m_root / "full");
        writeFile(m_root / "full" / "x", "1");
        writeFile(m_root / "a.png", "png");
        FileHandle file(m_root / "a.png");
        QVERIFY(file.rename(QStringLiteral("DefaultDesktop.jpg")));
        QCOMPARE(file.name(), QStringLiteral("DefaultDesktop.jpg"));
        QCOMPARE(readFile(m_root / "DefaultDesktop.jpg"), std::string("png"));
        QVERIFY(FileHandle(m_root / "empty").remove());
        QVERIFY(!FileHandle(m_root / "full").remove());
        QVERIFY(fs::exists(m_root / "full" / "x"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    fs::path m_root;
};

QTEST_GUILESS_MAIN(FileHandleTest)
#include "FileHandleTest.moc"
