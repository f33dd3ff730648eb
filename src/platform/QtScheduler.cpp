#include "QtScheduler.h"

#include "EventLoopYield.h"
#include "UntilReadable.h"
#include "UniqueFd.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <sys/timerfd.h>

namespace {

// A timer that expires once, on the high-resolution clock itself; invalid when the kernel gives
// none (out of descriptors).
UniqueFd oneShotTimer(std::chrono::milliseconds duration)
{
    UniqueFd timer(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
    if (!timer.valid())
        return timer;
    const auto nanoseconds = std::max<std::int64_t>(std::chrono::nanoseconds(duration).count(), 1);
    itimerspec expiry{};
    // An expiry of zero would disarm the timer instead of firing it at once.
    expiry.it_value.tv_sec = time_t(nanoseconds / 1000000000);
    expiry.it_value.tv_nsec = long(nanoseconds % 1000000000);
    if (::timerfd_settime(timer.get(), 0, &expiry, nullptr) != 0)
        return UniqueFd();
    return timer;
}

} // namespace

QCoro::Task<> QtScheduler::pause(std::chrono::milliseconds duration)
{
    // The pauses pace file steps that follow each other, so they end when they should. Qt's
    // timers cannot: the event loop waits for them in poll(), whose timeout Qt rounds up to a
    // whole millisecond and the kernel lets run over by a thousandth, so a one-second pause ran
    // over by a millisecond. A timerfd wakes the loop when its clock says.
    const UniqueFd timer = oneShotTimer(duration);
    if (timer.valid()) {
        co_await untilReadable(timer.get());
        co_return;
    }
    // A precise Qt timer still: a coarse one may stretch a one-second pause by 50 ms.
    QTimer fallback;
    fallback.setTimerType(Qt::PreciseTimer);
    fallback.setSingleShot(true);
    fallback.start(duration);
    co_await qCoro(&fallback).waitForTimeout();
}

QCoro::Task<> QtScheduler::yield()
{
    co_await EventLoopYield{};
}

void QtScheduler::processEventsOnce()
{
    QCoreApplication::processEvents();
}

namespace {

class QtRepeatingTimer : public RepeatingTimer {
public:
    QtRepeatingTimer(std::chrono::milliseconds interval, std::function<void()> action)
    {
        m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(action));
    }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    std::chrono::milliseconds interval() const override { return m_timer.intervalAsDuration(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<RepeatingTimer> QtScheduler::repeatingTimer(std::chrono::milliseconds interval,
                                                            std::function<void()> action)
{
    return std::make_unique<QtRepeatingTimer>(interval, std::move(action));
}
