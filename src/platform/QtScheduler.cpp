#include "QtScheduler.h"

#include "EventLoopYield.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>

QCoro::Task<> QtScheduler::pause(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

QCoro::Task<> QtScheduler::yield()
{
    co_await EventLoopYield{};
}

void QtScheduler::processEventsOnce()
{
    QCoreApplication::processEvents();
}
