/*
 * Builds the wording of the privileged step's messages: each function returns a finished QString
 * for a dialog and shows nothing itself. systemFileState gives the sentence about what the system
 * file holds. notStarted, commandFailed and commandNotEnded each take that sentence and put it
 * last, after their own head and cause. Paragraphs are split by one blank line.
 */
#include "StepMessages.h"

#include "platform/AuthorizationServices.h"
#include "platform/SystemError.h"

namespace StepMessages {

QString notPrepared(Artwork artwork, const QString& cause)
{
    const QString what = artwork == Artwork::LoginImage ? QStringLiteral("login image") : QStringLiteral("login logo");
    QString text = QStringLiteral("The new %1 could not be prepared, so nothing was installed.").arg(what);
    // An empty cause adds no paragraph, so the text keeps only its head and the closing sentence.
    if (!cause.isEmpty())
        text += QStringLiteral("\n\n") + cause;
    return text + QStringLiteral("\n\nThe system's %1 is unchanged.").arg(what);
}

QString workingFolderFailure(const QString& what, const QString& item, int error)
{
    // A zero error means there is no system error text to add, so the sentence ends after the
    // item.
    if (error == 0)
        return QStringLiteral("%1 %2.").arg(what, item);
    return QStringLiteral("%1 %2: %3.").arg(what, item, systemErrorText(error));
}

QString systemFileState(SystemFileCheck::State state, const FileHandle& target, bool restoring)
{
    switch (state) {
    case SystemFileCheck::State::Unchanged:
        return QStringLiteral("The system file is unchanged.");
    case SystemFileCheck::State::NewInPlace:
        // The restore copies the backup back, so success there means the original artwork, not the
        // new one.
        return restoring ? QStringLiteral("The original artwork is in place.") : QStringLiteral("The new artwork is in place.");
    case SystemFileCheck::State::Unknown:
        // Unknown leaves the switch and gets the long text below, which names the target file.
        break;
    }
    // An empty target is named generically rather than by an empty path.
    const QString path = target.isEmpty() ? QStringLiteral("the system file") : target.displayPath();
    return QStringLiteral("The system file %1 holds neither its earlier content nor the artwork that was to be put there, "
                          "or could not be read: its state is unknown.\n\n"
                          "To put the system's original artwork back, use \"Reset to default image\" on the Login image tab "
                          "or \"Reset to default logo\" on the Login logo tab; it copies the backup taken at the first start.")
        .arg(path);
}

QString notStarted(qint32 status, const QString& state)
{
    QString what;
    switch (status) {
    case AuthorizationStatus::InteractionNotAllowed:
        what = QStringLiteral("No password could be asked for: no authentication agent is running");
        break;
    case AuthorizationStatus::Internal:
        what = QStringLiteral("The helper that changes system files ended before it started its command");
        break;
    case AuthorizationStatus::ToolExecuteFailure:
        what = QStringLiteral("The helper that changes system files could not be started");
        break;
    case AuthorizationStatus::ToolRefused:
        what = QStringLiteral("The helper that changes system files refused the command");
        break;
    // Any status not listed gets the general sentence; the status number is still added below.
    default:
        what = QStringLiteral("The command to change the system file was not started");
        break;
    }
    return QStringLiteral("%1 (status %2).\n\n%3").arg(what).arg(status).arg(state);
}

QString commandFailed(const QString& cause, SystemFileCheck::State state, const QString& stateText)
{
    // NewInPlace means the file already holds the new bytes, so only the command's ending is
    // reported as wrong.
    const QString head = state == SystemFileCheck::State::NewInPlace
        ? QStringLiteral("The command that replaced the login artwork did not end normally.")
        : QStringLiteral("The login artwork could not be replaced.");
    return head + QStringLiteral("\n\n") + cause + QStringLiteral("\n\n") + stateText;
}

QString commandNotEnded(qint64 seconds, const QString& stateText)
{
    // The caller passes whole seconds: the 30000 ms limit divided by 1000 gives 30.
    return QStringLiteral("The command that replaces the login artwork has not ended after %1 seconds.\n\n%2")
        .arg(seconds)
        .arg(stateText);
}

} // namespace StepMessages
