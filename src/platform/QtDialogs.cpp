#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <coroutine>
#include <memory>

namespace {

// Resumes the caller once the box has been answered or has gone, whichever comes first. The
// resumption is queued on the application object, not on the box: a box that deletes itself on
// close is gone before a call queued on it could run, and the caller would then never resume.
class Dismissed {
public:
    explicit Dismissed(QDialog* box)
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
    QDialog* m_box;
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

QCoro::Task<QString> QtDialogs::saveFileName(QString caption, QString suggestedName)
{
    // Qt's own dialog, not the desktop's: a portal's dialog runs in another process and could
    // not be awaited through its signal.
    auto* dialog = new QFileDialog(nullptr, caption);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::ApplicationModal);
    const QString suffix = QFileInfo(suggestedName).suffix();
    if (!suffix.isEmpty())
        dialog->setDefaultSuffix(suffix);
    dialog->selectFile(suggestedName);
    // The answer is read when the dialog finishes, before it deletes itself.
    auto chosen = std::make_shared<QString>();
    QObject::connect(dialog, &QFileDialog::fileSelected, qApp, [chosen](const QString& file) { *chosen = file; });
    const Dismissed dismissed(dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    co_await dismissed;
    co_return *chosen;
}

void QtDialogs::quit()
{
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
