#pragma once

#include "RepeatingTimer.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

// Time as the cooperative job threads see it. Everything that waits goes through here, so
// tests can let pauses run instantly while keeping their order.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual QCoro::Task<> pause(std::chrono::milliseconds duration) = 0;
    // Lets other coroutines and pending events run before the caller goes on.
    virtual QCoro::Task<> yield() = 0;
    // Processes the pending user-interface events once, then returns.
    virtual void processEventsOnce() = 0;
    // A stopped timer that calls action every interval once started. The caller owns it, and
    // the action never runs after the timer is gone.
    virtual std::unique_ptr<RepeatingTimer> repeatingTimer(std::chrono::milliseconds interval,
                                                           std::function<void()> action) = 0;
};
