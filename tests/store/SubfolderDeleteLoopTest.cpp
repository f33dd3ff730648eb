/*
 * Tests the subfolder delete loop and the three-attempts rule, each run to its end through
 * awaitTask on a TestPlatform rooted in a temporary folder. The delete loop must empty a folder
 * tree but keep the folder itself, remove links without following them, and leave a handle that is
 * not a folder untouched. Where an entry cannot be removed, it must report that entry's errno and
 * still go through the rest. The three-attempts rule alternates a step and a check, with pauses
 * that the test scheduler records, and passes a thrown exception on after the first step.
 */
#include "AwaitTask.h"
#include "TestPlatform.h"
#include "store/SubfolderDeleteLoop.h"
#include "store/ThreeAttempts.h"
#include "platform/MissingObject.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fstream>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

class SubfolderDeleteLoopTest : public QObject {
    Q_OBJECT

private slots:
    void emptiesNestedFoldersKeepsTheFolderAndSparesLinkTargets()
    {
        QTemporaryDir dir;
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const fs::path root = dir.path().toStdString();
        const fs::path temp = root / "DefaultDesktop__Temp";
        fs::create_directories(temp / "one" / "two" / "three");
        fs::create_directories(root / "elsewhere");
        std::ofstream(root / "elsewhere" / "precious") << "keep";
        std::ofstream(temp / "top.bin") << "x";
        std::ofstream(temp / "one" / "two" / "three" / "deep.png") << "x";
        std::ofstream(temp / "one" / "two" / "mid name with blank") << "x";
        // Both links point outside the tree; a loop that followed them would delete
        // elsewhere/precious, which the read at the end checks is still there.
        fs::create_directory_symlink(root / "elsewhere", temp / "one" / "link-to-folder");
        fs::create_symlink(root / "elsewhere" / "precious", temp / "link-to-file");

        // The loop sets failure when a removal fails, so 0 here means every entry went.
        int failure = 0;
        QVERIFY(awaitTask(subfolderDeleteLoop(FileHandle(temp), &failure)));
        QCOMPARE(failure, 0);

        // Only the contents go; the folder itself must stay, empty.
        QVERIFY(fs::is_directory(temp));
        QVERIFY(fs::is_empty(temp));
        std::ifstream precious(root / "elsewhere" / "precious");
        std::string content;
        precious >> content;
        QCOMPARE(content, std::string("keep"));
    }

    void leavesAnythingButAFolderAlone_data()
    {
        QTest::addColumn<QString>("what");
        // Each row names a path under root, except "empty", which keeps a default handle with no
        // path; "missing" names a path that is never created.
        QTest::newRow("empty handle") << "empty";
        QTest::newRow("missing item") << "missing";
        QTest::newRow("plain file") << "file";
        QTest::newRow("link to a folder") << "link";
    }
    void leavesAnythingButAFolderAlone()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const fs::path root = dir.path().toStdString();
        fs::create_directories(root / "target");
        std::ofstream(root / "target" / "inside") << "x";
        std::ofstream(root / "file") << "x";
        fs::create_directory_symlink(root / "target", root / "link");
        FileHandle handle;
        if (what != u"empty")
            handle = FileHandle(root / what.toStdString());
        // Whatever the handle, the task must still end true, and the contents of target, the plain
        // file and the link must all stay, so the loop must not descend into the link to target.
        QVERIFY(awaitTask(subfolderDeleteLoop(handle)));
        QVERIFY(fs::exists(root / "target" / "inside"));
        QVERIFY(fs::exists(root / "file"));
        QVERIFY(fs::is_symlink(root / "link"));
    }

    // What cannot be removed (a read-only mount here) is answered with its cause; the loop still
    // goes through every entry.
    void aFailedRemovalIsAnsweredWithItsCause()
    {
        if (::geteuid() != 0)
            QSKIP("a read-only mount needs root");
        QTemporaryDir dir;
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const fs::path root = dir.path().toStdString();
        const fs::path temp = root / "DefaultDesktop__Temp";
        fs::create_directories(temp / "files");
        std::ofstream(temp / "files" / "stuck.png") << "x";
        std::ofstream(temp / "SArtFile.bin") << "x";
        const std::string locked = (temp / "files").native();
        // A bind mount of the folder onto itself, then a read-only remount, makes removals inside
        // files fail with EROFS, while temp itself stays writable.
        QCOMPARE(::mount(locked.c_str(), locked.c_str(), nullptr, MS_BIND, nullptr), 0);
        QCOMPARE(::mount(nullptr, locked.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
        int failure = 0;
        const bool ended = awaitTask(subfolderDeleteLoop(FileHandle(temp), &failure));
        ::umount2(locked.c_str(), MNT_DETACH);
        QVERIFY(ended);
        QCOMPARE(failure, EROFS);
        QVERIFY(fs::exists(temp / "files" / "stuck.png"));
        // SArtFile.bin lies outside the mount, so its removal shows the loop went on past the
        // failed entry.
        QVERIFY(!fs::exists(temp / "SArtFile.bin"));
    }

    void threeAttemptsStopAtTheFirstSuccess_data()
    {
        QTest::addColumn<int>("succeedsOnAttempt"); // 0: never
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("checks");
        QTest::addColumn<QList<int>>("pauses");
        // The rows trace step, check, pause, step, check, step. For "third", step 1 and check 1
        // fail, one pause of 200 follows, then step 2 and check 2 fail, then step 3 runs with no
        // check after it: 3 steps, 2 checks, 1 pause. "never" counts the same.
        QTest::newRow("first") << 1 << 1 << 1 << QList<int>{};
        QTest::newRow("second") << 2 << 2 << 2 << QList<int>{200};
        QTest::newRow("third") << 3 << 3 << 2 << QList<int>{200};
        QTest::newRow("never") << 0 << 3 << 2 << QList<int>{200};
    }
    void threeAttemptsStopAtTheFirstSuccess()
    {
        QFETCH(int, succeedsOnAttempt);
        QFETCH(int, steps);
        QFETCH(int, checks);
        QFETCH(QList<int>, pauses);
        QTemporaryDir dir;
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        int stepCount = 0;
        int checkCount = 0;
        QVERIFY(awaitTask(withThreeAttempts([&] { ++stepCount; },
                                            [&] {
                                                ++checkCount;
                                                // The check passes once the steps have reached
                                                // succeedsOnAttempt; a value of 0 never passes.
                                                return succeedsOnAttempt != 0 && stepCount >= succeedsOnAttempt;
                                            })));
        QCOMPARE(stepCount, steps);
        QCOMPARE(checkCount, checks);
        QCOMPARE(test.scheduler.pauses(), pauses);
    }

    // A step on a path that cannot be resolved throws; the rule must pass that on, once.
    void aThrowingStepEndsTheAttempts()
    {
        QTemporaryDir dir;
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        int steps = 0;
        // A default handle resolves to no path, so createFolder throws MissingObject on the first
        // step.
        const FileHandle unresolved;
        QVERIFY_THROWS_EXCEPTION(MissingObject, awaitTask(withThreeAttempts(
                                                    [&steps, unresolved] {
                                                        ++steps;
                                                        unresolved.createFolder();
                                                    },
                                                    [unresolved] { return unresolved.exists(); })));
        // One step and no pauses: the exception ends the attempts before any pause or retry.
        QCOMPARE(steps, 1);
        QVERIFY(test.scheduler.pauses().isEmpty());
    }
};

QTEST_GUILESS_MAIN(SubfolderDeleteLoopTest)
#include "SubfolderDeleteLoopTest.moc"
