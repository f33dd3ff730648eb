#pragma once

#include <QMetaObject>
#include <QCoreApplication>
#include <coroutine>

// An awaitable that resumes the coroutine from the event loop, after the events already queued.
struct EventLoopYield {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                  Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};
