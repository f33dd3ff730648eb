#pragma once

#include <QCoro/QCoroTimer>
#include <QCoro/QCoroTask>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

// Runs work on a thread of its own and answers its result, or nothing once deadline has passed.
// Work that has not ended by then is left behind: a file system that never answers keeps its
// thread, never the program's window or one of the pool's few threads. The work must own
// everything it uses, since it may outlive the caller.
template <typename Result, typename Work>
QCoro::Task<std::optional<Result>> untilDeadline(Work work, std::chrono::steady_clock::time_point deadline)
{
    struct Shared {
        std::atomic<bool> done = false;
        Result result{};
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)]() mutable {
        try {
            shared->result = work();
        } catch (...) {
        }
        shared->done.store(true, std::memory_order_release);
    }).detach();
    using namespace std::chrono_literals;
    while (!shared->done.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() >= deadline)
            co_return std::nullopt;
        co_await QCoro::sleepFor(10ms);
    }
    co_return std::move(shared->result);
}
