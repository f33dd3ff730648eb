#include "PrivilegedStep.h"

#include "AuthorizationShell.h"
#include "StepMessages.h"
#include "SystemFileCheck.h"
#include "WritableDestination.h"
#include "platform/Dialogs.h"
#include "platform/ItemExists.h"
#include "platform/MissingObject.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/WorkStages.h"

namespace {

// The exact bytes of the names: no shell reads them, so nothing is escaped or unescaped.
QByteArray sourceBytes(const FileHandle& source)
{
    return source.isEmpty() ? QByteArray() : QByteArray::fromStdString(source.nativePath().native());
}

// The launcher resolves the destination inside the volume itself, as the volume's own system
// would, so it gets the path from the volume's root with its links unresolved.
QByteArray destinationBytes(const FileHandle& destination, const FileHandle& source)
{
    if (destination.isEmpty())
        return {};
    std::filesystem::path path = destination.volumePath();
    if (!source.isEmpty() && destination.isFolder())
        path /= source.nativePath().filename();
    return QByteArray::fromStdString(path.native());
}

QString causeOf(const CommandEnd& end)
{
    switch (end.failure) {
    case CommandFailure::ReadOnly:
        return QStringLiteral("The volume is read-only.");
    case CommandFailure::NoSpace:
        return QStringLiteral("There is no space left on the volume.");
    case CommandFailure::Permission:
        return QStringLiteral("Permission was denied.");
    case CommandFailure::InputOutput:
        return QStringLiteral("A read or write error occurred on the disk (I/O error).");
    case CommandFailure::None:
    case CommandFailure::Other:
        break;
    }
    const QString reason = QString::fromLocal8Bit(end.reason).trimmed();
    return reason.isEmpty() ? QStringLiteral("The command ended without giving a reason.") : reason.left(500);
}

} // namespace

QCoro::Task<StepOutcome> runPrivilegedStep(AuthorizationShell& shell, StepVariant variant, StepPlan plan)
{
    const WorkStages::Scope stage(WorkStages::Step);
    if (const auto readOnly = readOnlyRefusal(plan.destination)) {
        co_await platform().dialogs.messageBox(*readOnly);
        if (resolvesAndExists(plan.staged))
            plan.staged.remove();
        co_return StepOutcome::Failed;
    }
    // What the system file held, and what it is to hold, are read before the command, so that a
    // step that goes wrong can tell afterwards which of them the file holds.
    const SystemFileCheck check = co_await SystemFileCheck::before(plan.destination, plan.source);
    // The only job that copies is the restore, which puts the backup back.
    const bool restoring = variant.command == "/bin/cp";
    const QList<QByteArray> arguments{QByteArrayLiteral("-f"), sourceBytes(plan.source),
                                      destinationBytes(plan.destination, plan.source)};
    const bool started = co_await shell.AuthorizeAndExecute(variant.command, arguments);
    if (started) {
        co_await platform().scheduler.pause(variant.wait);
        const CommandEnd end = co_await shell.waitForCommandEnd(kCommandEndLimit);
        if (end.ended && end.failure == CommandFailure::None)
            co_return StepOutcome::Done;
        const SystemFileCheck::State state = co_await check.now();
        // Whatever went wrong, a file that holds the new artwork is installed: the job closes as
        // after a success, and redraws its preview from it.
        if (!end.ended && state == SystemFileCheck::State::NewInPlace)
            co_return StepOutcome::Done;
        const QString stateText = StepMessages::systemFileState(state, check.target(), restoring);
        const QString message = end.ended ? StepMessages::commandFailed(causeOf(end), state, stateText)
                                          : StepMessages::commandNotEnded(kCommandEndLimit.count() / 1000, stateText);
        co_await platform().dialogs.messageBox(message);
        // A command still running may still read its source.
        if (end.ended && resolvesAndExists(plan.staged))
            plan.staged.remove();
        co_return state == SystemFileCheck::State::NewInPlace ? StepOutcome::Done : StepOutcome::CommandFailed;
    }
    const qint32 error = shell.ErrorNumber();
    StepOutcome outcome = error != 0 ? StepOutcome::Failed : StepOutcome::Cancelled;
    if (error == AuthorizationStatus::Denied) {
        // The one status that means the system refused the password.
        if (variant.showsErrorNumber)
            co_await platform().dialogs.messageBox(QStringLiteral("Unknown error! ") + QString::number(error));
        co_await platform().dialogs.messageBox(QStringLiteral("Wrong password.\n\nPlease try it later again."));
    } else if (error != 0) {
        // No password was refused: the launcher did not start, died first, or was refused its
        // command. Said as such, with what the system file holds.
        const SystemFileCheck::State state = co_await check.now();
        const QString stateText = StepMessages::systemFileState(state, check.target(), restoring);
        co_await platform().dialogs.messageBox(StepMessages::notStarted(error, stateText));
        if (state == SystemFileCheck::State::NewInPlace)
            outcome = StepOutcome::Done;
        else if (state == SystemFileCheck::State::Unknown)
            outcome = StepOutcome::CommandFailed;
    }
    if (resolvesAndExists(plan.staged))
        plan.staged.remove();
    co_return outcome;
}

QCoro::Task<StepOutcome> retryPrivilegedStep(AuthorizationShell& shell, StepVariant variant, StepPlan plan)
{
    if (!plan.isComplete() || !plan.source.exists())
        co_return StepOutcome::Skipped;
    co_return co_await runPrivilegedStep(shell, std::move(variant), std::move(plan));
}

QCoro::Task<> runWithMissingObjectFallback(PlannedSteps body, PlannedSteps fallback)
{
    StepPlan plan;
    bool missing = false;
    try {
        co_await body(plan);
    } catch (const MissingObject&) {
        // No await inside a handler: the fallback runs after it.
        missing = true;
    }
    if (missing)
        co_await fallback(plan);
}
