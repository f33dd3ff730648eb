#include "QtScheduler.h"

#include "EventLoopYield.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QTimer>

QCoro::Task<> QtScheduler::pause(std::chrono::milliseconds duration)
{
    // A precise timer: the pauses pace file steps that follow each other, and a coarse timer may
    // stretch a one-second pause by 50 ms.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await qCoro(&timer).waitForTimeout();
}

QCoro::Task<> QtScheduler::yield()
{
    co_await EventLoopYield{};
}

void QtScheduler::processEventsOnce()
{
    QCoreApplication::processEvents();
}
