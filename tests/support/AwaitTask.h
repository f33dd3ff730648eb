#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>

// Runs a coroutine on the event loop until it finishes or the timeout passes, so a test can never
// hang. Returns false on timeout; rethrows what the coroutine threw.
inline bool awaitTask(QCoro::Task<> task, int timeoutMs = 20000)
{
    struct State {
        bool done = false;
        std::exception_ptr failure;
        QPointer<QEventLoop> loop;
    };
    // Shared, so a coroutine that outlives a timed-out wait still writes somewhere valid.
    auto state = std::make_shared<State>();
    QEventLoop loop;
    state->loop = &loop;
    auto wrapper = [](QCoro::Task<> inner, std::shared_ptr<State> shared) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            shared->failure = std::current_exception();
        }
        shared->done = true;
        if (shared->loop)
            shared->loop->quit();
    }(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (state->failure)
        std::rethrow_exception(state->failure);
    return state->done;
}

template<typename T>
std::optional<T> awaitValue(QCoro::Task<T> task, int timeoutMs = 20000)
{
    auto value = std::make_shared<std::optional<T>>();
    auto capture = [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
        *out = co_await std::move(inner);
    };
    if (!awaitTask(capture(std::move(task), value), timeoutMs))
        return std::nullopt;
    return *value;
}
