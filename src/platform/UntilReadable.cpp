#include "UntilReadable.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <coroutine>

namespace {

// Resumes the awaiting coroutine when the notifier fires. The notifier lives in that coroutine's
// frame, so the resumption is queued: the coroutine must not end, and destroy the notifier,
// inside the notifier's own signal.
struct Activated {
    QSocketNotifier* notifier;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QSocketNotifier* const source = notifier;
        QObject::connect(
            source, &QSocketNotifier::activated, source,
            [source, handle] {
                source->setEnabled(false);
                QMetaObject::invokeMethod(source, [handle] { handle.resume(); }, Qt::QueuedConnection);
            },
            Qt::SingleShotConnection);
        source->setEnabled(true);
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<> untilReadable(int fd)
{
    QSocketNotifier notifier(qintptr(fd), QSocketNotifier::Read);
    notifier.setEnabled(false);
    co_await Activated{&notifier};
}
