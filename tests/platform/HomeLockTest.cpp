/*
 * Checks that a HomeLock claim on a folder shuts out every other holder, in this process or
 * another, and that the claim ends with its holder. A destroyed holder removes its lock file,
 * while one killed by SIGKILL leaves the file behind but not the lock. The killed case forks a
 * child that claims the folder, reports its result over a pipe, then waits in pause until it is
 * killed.
 */
#include "platform/HomeLock.h"

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

class HomeLockTest : public QObject {
    Q_OBJECT

private slots:
    void oneHolderAtATime()
    {
        QTemporaryDir dir;
        const fs::path library = dir.path().toStdString();
        auto first = std::make_unique<HomeLock>();
        QCOMPARE(first->claim(library), HomeLock::Result::Claimed);
        HomeLock second;
        QCOMPARE(second.claim(library), HomeLock::Result::HeldElsewhere);
        QVERIFY(!second.isClaimed());
        QVERIFY(fs::exists(library / HomeLock::FileName));
        // Destroying the first holder gives up its claim and deletes the file, so the second
        // holder, refused a moment ago, can now claim.
        first.reset();
        QVERIFY(!fs::exists(library / HomeLock::FileName));
        QCOMPARE(second.claim(library), HomeLock::Result::Claimed);
    }

    // A holder killed outright leaves its file behind, but never its lock.
    void aKilledHolderLeavesNothingStuck()
    {
        QTemporaryDir dir;
        const fs::path library = dir.path().toStdString();
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        // The child holds the lock in a process of its own, so SIGKILL can end it without running
        // any destructor.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            HomeLock lock;
            const char claimed = lock.claim(library) == HomeLock::Result::Claimed ? 'y' : 'n';
            (void)!::write(ready[1], &claimed, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char claimed = 0;
        // Blocks until the child has tried its claim, so the parent's claim below cannot race it.
        QCOMPARE(::read(ready[0], &claimed, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(claimed, 'y');
        HomeLock mine;
        QCOMPARE(mine.claim(library), HomeLock::Result::HeldElsewhere);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The file survives the kill, yet the claim below succeeds, so a leftover file alone never
        // blocks a new holder.
        QVERIFY(fs::exists(library / HomeLock::FileName));
        QCOMPARE(mine.claim(library), HomeLock::Result::Claimed);
    }

    void aMissingFolderHoldsNoLock()
    {
        QTemporaryDir dir;
        HomeLock lock;
        // A folder that does not exist gives Unavailable, not HeldElsewhere.
        QCOMPARE(lock.claim(fs::path(dir.path().toStdString()) / "missing"), HomeLock::Result::Unavailable);
        QVERIFY(!lock.isClaimed());
    }
};

QTEST_GUILESS_MAIN(HomeLockTest)
#include "HomeLockTest.moc"
