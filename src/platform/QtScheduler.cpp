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
