#include "QtDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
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

// Modal to the whole program, but awaited through its signal rather than a nested event loop, so
// other coroutines and the timers keep running while it is open.
void showModal(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

QCoro::Task<> QtDialogs::messageBox(QString text)
{
    // Modal to the whole program, but awaited through its signal rather than a nested event
    // loop, so other coroutines and the timers keep running while it is open. OK, Escape and the
    // box's close button all finish it.
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Sceneva"), text, QMessageBox::Ok);
    // Messages quote names of folders and volumes, which are text, never markup.
    box->setTextFormat(Qt::PlainText);
    box->setEscapeButton(QMessageBox::Ok);
    const Dismissed dismissed(box);
    showModal(box);
    co_await dismissed;
}

namespace {

// A question with two answers; true only for the button named accept. Escape, and closing the
// box, say no.
QCoro::Task<bool> ask(QString text, QString accept, std::optional<QString> decline, bool acceptIsDefault)
{
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Sceneva"), text, QMessageBox::NoButton);
    box->setTextFormat(Qt::PlainText);
    QPushButton* no = decline ? box->addButton(*decline, QMessageBox::RejectRole) : box->addButton(QMessageBox::Cancel);
    QPushButton* yes = box->addButton(accept, QMessageBox::AcceptRole);
    box->setDefaultButton(acceptIsDefault ? yes : no);
    box->setEscapeButton(no);
    auto accepted = std::make_shared<bool>(false);
    QObject::connect(box, &QMessageBox::buttonClicked, qApp,
                     [yes, accepted](QAbstractButton* button) { *accepted = button == yes; });
    const Dismissed dismissed(box);
    showModal(box);
    co_await dismissed;
    co_return *accepted;
}

} // namespace

QCoro::Task<bool> QtDialogs::confirm(QString text, QString accept)
{
    // Cancel is the default: the step asked about is one the user should mean.
    QCoro::Task<bool> asking = ask(std::move(text), std::move(accept), std::nullopt, false);
    co_return co_await std::move(asking);
}

QString QtDialogs::useFoundBackupText()
{
    return QStringLiteral("Use This Backup");
}

QString QtDialogs::takeNewBackupText()
{
    return QStringLiteral("Take a New Backup");
}

QCoro::Task<bool> QtDialogs::offerFoundBackup(QString text, std::filesystem::path)
{
    // Using it is the default: a backup found is more likely the original than what the system
    // shows now.
    QCoro::Task<bool> asking = ask(std::move(text), useFoundBackupText(), takeNewBackupText(), true);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<std::filesystem::path>> QtDialogs::chooseFolder(QString caption)
{
    auto* dialog = new QFileDialog(nullptr, caption);
    // Qt's own dialog, for the same reason as below.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    auto chosen = std::make_shared<std::optional<std::filesystem::path>>();
    QObject::connect(dialog, &QFileDialog::fileSelected, qApp, [chosen](const QString& folder) {
        // The exact bytes of the name, as the command line takes them.
        *chosen = std::filesystem::path(QFile::encodeName(folder).toStdString());
    });
    const Dismissed dismissed(dialog);
    showModal(dialog);
    co_await dismissed;
    co_return *chosen;
}

QCoro::Task<QString> QtDialogs::saveFileName(QString caption, QString suggestedName)
{
    // Qt's own dialog, not the desktop's: a portal's dialog runs in another process and could
    // not be awaited through its signal.
    auto* dialog = new QFileDialog(nullptr, caption);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QString suffix = QFileInfo(suggestedName).suffix();
    if (!suffix.isEmpty())
        dialog->setDefaultSuffix(suffix);
    dialog->selectFile(suggestedName);
    // The answer is read when the dialog finishes, before it deletes itself.
    auto chosen = std::make_shared<QString>();
    QObject::connect(dialog, &QFileDialog::fileSelected, qApp, [chosen](const QString& file) { *chosen = file; });
    const Dismissed dismissed(dialog);
    showModal(dialog);
    co_await dismissed;
    co_return *chosen;
}

void QtDialogs::quit()
{
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
