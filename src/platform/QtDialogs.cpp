#include "QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <coroutine>
#include <memory>

namespace {

// Resumes the caller once the box has been answered or has gone, whichever comes first. The
// resumption is queued on the application object, not on the box: a box that deletes itself on
// close is gone before a call queued on it could run, and the caller would then never resume.
class Dismissed {
public:
    explicit Dismissed(QMessageBox* box)
        : m_box(box)
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) const
    {
        auto resumed = std::make_shared<bool>(false);
        auto resumeOnce = [caller, resumed] {
            if (*resumed)
                return;
            *resumed = true;
            caller.resume();
        };
        QObject::connect(m_box, &QDialog::finished, qApp, resumeOnce, Qt::QueuedConnection);
        QObject::connect(m_box, &QObject::destroyed, qApp, resumeOnce, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    QMessageBox* m_box;
};

} // namespace

QCoro::Task<> QtDialogs::messageBox(QString text)
{
    // Modal to the whole program, but awaited through its signal rather than a nested event
    // loop, so other coroutines and the timers keep running while it is open. OK, Escape and the
    // box's close button all finish it.
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Sceneva"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setEscapeButton(QMessageBox::Ok);
    const Dismissed dismissed(box);
    box->show();
    box->raise();
    box->activateWindow();
    co_await dismissed;
}

void QtDialogs::quit()
{
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
