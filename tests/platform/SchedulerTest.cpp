// Repeating timers from both schedulers: the real one on Qt's clock, and the tests' virtual one,
// which must tick in the same order relative to pauses as real time would.

#include "support/AwaitTask.h"
#include "support/DrainEvents.h"
#include "support/TestPlatform.h"

#include "platform/QtScheduler.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

class SchedulerTest : public QObject {
    Q_OBJECT

private slots:
    void realTimerTicksUntilStopped()
    {
        QtScheduler scheduler;
        int ticks = 0;
        auto timer = scheduler.repeatingTimer(20ms, [&] { ++ticks; });
        QVERIFY(!timer->isActive());
        QCOMPARE(timer->interval(), 20ms);
        QTest::qWait(80);
        QCOMPARE(ticks, 0);
        timer->start();
        QVERIFY(timer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 5000);
        timer->stop();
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
        QVERIFY(events.isEmpty());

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
            co_await scheduler.pause(1000ms);
            events << QStringLiteral("woke");
        };
        QVERIFY(awaitTask(sleeper()));
        QCOMPARE(events, (QStringList{"tick", "woke"}));
    }
};

QTEST_GUILESS_MAIN(SchedulerTest)
#include "SchedulerTest.moc"
