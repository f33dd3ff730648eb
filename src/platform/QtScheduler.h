/*
 * Real time for the jobs: pauses wake on a timerfd, or a precise Qt timer without one; repeating
 * timers are QTimers.
 */
#pragma once

#include "Scheduler.h"

class QtScheduler : public Scheduler {
public:
    QCoro::Task<> pause(std::chrono::milliseconds duration) override;
    QCoro::Task<> yield() override;
    void processEventsOnce() override;
    std::unique_ptr<RepeatingTimer> repeatingTimer(std::chrono::milliseconds interval,
                                                   std::function<void()> action) override;
};
