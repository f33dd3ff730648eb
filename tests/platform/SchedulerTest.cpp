// Pauses and repeating timers from both schedulers: the real one on the system's clocks, and the
// tests' virtual one, which must tick in the same order relative to pauses as real time would.

#include "support/AwaitTask.h"
#include "support/DrainEvents.h"
#include "support/TestPlatform.h"

#include "platform/QtScheduler.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QDir>
#include <chrono>
#include <sys/resource.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Counts this process's open descriptors through /proc/self/fd, for comparison before and after a
// pause.
qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size();
}

} // namespace

class SchedulerTest : public QObject {
    Q_OBJECT

private slots:
    // Zero and one millisecond are the edge cases; 1100 ms runs past a whole second.
    void realPauseLastsItsDuration_data()
    {
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("none") << 0;
        QTest::newRow("one millisecond") << 1;
        QTest::newRow("short") << 30;
        QTest::newRow("longer than a second") << 1100;
    }
    void realPauseLastsItsDuration()
    {
        QFETCH(int, milliseconds);
        QtScheduler scheduler;
        const auto began = std::chrono::steady_clock::now();
        QVERIFY(awaitTask(scheduler.pause(std::chrono::milliseconds(milliseconds))));
        // The steady clock shows a pause never ends early.
        QVERIFY(std::chrono::steady_clock::now() - began >= std::chrono::milliseconds(milliseconds));
    }

    void realPausesEndInTheOrderTheyAreDue()
    {
        QtScheduler scheduler;
        QList<int> ended;
        // Each pause records its own duration when it ends, so ended holds the order of endings.
        auto pause = [&](int milliseconds) -> QCoro::Task<> {
            co_await scheduler.pause(std::chrono::milliseconds(milliseconds));
            ended << milliseconds;
        };
        // The three pauses start in the order 90, 10, 50; awaiting the longest first does not hold
        // back the others.
        auto all = [&]() -> QCoro::Task<> {
            QCoro::Task<> longest = pause(90);
            QCoro::Task<> shortest = pause(10);
            QCoro::Task<> middle = pause(50);
            co_await std::move(longest);
            co_await std::move(shortest);
            co_await std::move(middle);
        };
        QVERIFY(awaitTask(all()));
        QCOMPARE(ended, (QList<int>{10, 50, 90}));
    }

    void aRealPauseKeepsTheEventLoopTurningAndLeavesNoDescriptor()
    {
        QtScheduler scheduler;
        const qsizetype open = openDescriptors();
        bool ranMeanwhile = false;
        // This 10 ms single shot can fire only if the 60 ms pause leaves the event loop turning.
        QTimer::singleShot(10, [&] { ranMeanwhile = true; });
        QVERIFY(awaitTask(scheduler.pause(60ms)));
        QVERIFY(ranMeanwhile);
        // The pause must leave no descriptor open once it has ended.
        QCOMPARE(openDescriptors(), open);
    }

    void aRealPauseWithoutDescriptorsLeftStillLastsItsDuration()
    {
        QtScheduler scheduler;
        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &before) == 0);
        // Every descriptor under a low limit taken, so the pause cannot have a timer of its own.
        rlimit low = before;
        // The soft limit is set to the current count plus 16, and the loop below opens /dev/null
        // until open fails, using up the rest.
        low.rlim_cur = rlim_t(openDescriptors() + 16);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &low) == 0);
        std::vector<std::unique_ptr<QFile>> filling;
        for (;;) {
            auto file = std::make_unique<QFile>(QStringLiteral("/dev/null"));
            if (!file->open(QIODevice::ReadOnly))
                break;
            filling.push_back(std::move(file));
        }
        const auto began = std::chrono::steady_clock::now();
        const bool ended = awaitTask(scheduler.pause(40ms));
        const auto lasted = std::chrono::steady_clock::now() - began;
        // The descriptors are released and the limit restored before any QVERIFY, so a failed
        // check does not leave the process starved.
        filling.clear();
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &before) == 0);
        QVERIFY(ended);
        QVERIFY(lasted >= 40ms);
    }

    void realTimerTicksUntilStopped()
    {
        QtScheduler scheduler;
        int ticks = 0;
        // A new repeating timer is inactive; it ticks only after start.
        auto timer = scheduler.repeatingTimer(20ms, [&] { ++ticks; });
        QVERIFY(!timer->isActive());
        QCOMPARE(timer->interval(), 20ms);
        // 80 ms covers four intervals, in which an unstarted timer must not tick.
        QTest::qWait(80);
        QCOMPARE(ticks, 0);
        timer->start();
        QVERIFY(timer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 5000);
        timer->stop();
        // After stop, no further tick arrives during another four intervals.
        const int stoppedAt = ticks;
        QTest::qWait(80);
        QCOMPARE(ticks, stoppedAt);
    }

    void realTimerNeverTicksOnceGone()
    {
        QtScheduler scheduler;
        auto ticks = std::make_shared<int>(0);
        auto timer = scheduler.repeatingTimer(10ms, [ticks] { ++*ticks; });
        timer->start();
        // The timer is destroyed while active; no tick may follow, as the shared counter would
        // show.
        timer.reset();
        QTest::qWait(60);
        QCOMPARE(*ticks, 0);
    }

    void virtualTimerTicksInVirtualTimeBetweenPauses()
    {
        VirtualScheduler scheduler;
        QStringList events;
        auto timer = scheduler.repeatingTimer(1000ms, [&] { events << QStringLiteral("tick %1").arg(scheduler.now().count()); });
        timer->start();
        // Without a sleeper the clock stands still: nothing ticks however long the loop turns.
        drainEvents();
        // An empty list here shows the timer is due at 1000 but the clock has not moved.
        QVERIFY(events.isEmpty());

        // The trace: ticks at 1000 and 2000, a wake at 2500 that stops the timer, then a wake at
        // 5500 with no further ticks.
        auto sleeper = [&]() -> QCoro::Task<> {
            co_await scheduler.pause(2500ms);
            events << QStringLiteral("woke %1").arg(scheduler.now().count());
            timer->stop();
            co_await scheduler.pause(3000ms);
            events << QStringLiteral("woke %1").arg(scheduler.now().count());
        };
        QVERIFY(awaitTask(sleeper()));
        QCOMPARE(events, (QStringList{"tick 1000", "tick 2000", "woke 2500", "woke 5500"}));
    }

    void aVirtualTickDueWithAWakeUpComesFirst()
    {
        VirtualScheduler scheduler;
        QStringList events;
        auto timer = scheduler.repeatingTimer(1000ms, [&] { events << QStringLiteral("tick"); });
        timer->start();
        auto sleeper = [&]() -> QCoro::Task<> {
            // The tick and the wake are both due at 1000, and the tick must come first.
            co_await scheduler.pause(1000ms);
            events << QStringLiteral("woke");
        };
        QVERIFY(awaitTask(sleeper()));
        QCOMPARE(events, (QStringList{"tick", "woke"}));
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(SchedulerTest)
#include "SchedulerTest.moc"
