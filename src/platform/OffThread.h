#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>

// Runs work on a worker thread of the global pool and answers its result, so that a coroutine on
// the user-interface thread can await it with the window going on. What the work throws gives a
// default Result: callers pass work whose failure is an empty result anyway.
//
// Start it in a statement of its own and await the future after: GCC 12 destroys a lambda made
// inside a co_await expression twice.
template <typename Result, typename Work>
QFuture<Result> offThread(Work work)
{
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        Result result{};
        try {
            result = work();
        } catch (...) {
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    return future;
}
