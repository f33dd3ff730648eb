#pragma once

#include <chrono>

// A timer that calls its action every period while it runs (the toolkit's mode 2) and does
// nothing while stopped (mode 0). Handed out by the scheduler, so that under the tests' virtual
// clock it ticks in virtual time between a job's pauses.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual std::chrono::milliseconds interval() const = 0;
};
