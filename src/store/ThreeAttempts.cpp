/*
 * Runs a step up to three times, with one 200 ms pause, stopping early once its check succeeds.
 */
#include "ThreeAttempts.h"

#include "platform/Platform.h"
#include "platform/Scheduler.h"

using namespace std::chrono_literals;

QCoro::Task<> withThreeAttempts(std::function<void()> step, std::function<bool()> check)
{
    step();
    if (check())
        co_return;
    co_await platform().scheduler.pause(200ms);
    step();
    if (check())
        co_return;
    step();
}
