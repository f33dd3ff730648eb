#include "PrivilegedStep.h"

#include "AuthorizationShell.h"
#include "WritableDestination.h"
#include "platform/Dialogs.h"
#include "platform/ItemExists.h"
#include "platform/MissingObject.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/WorkStages.h"

namespace {

QByteArray nativeBytes(const FileHandle& file)
{
    // The exact bytes of the name: no shell reads it, so nothing is escaped or unescaped. A
    // system path is the one resolution inside the volume found, so the command cannot follow a
    // link on the volume out to the host.
    return file.isEmpty() ? QByteArray() : QByteArray::fromStdString(file.replacementPath().native());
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
    const QList<QByteArray> arguments{QByteArrayLiteral("-f"), nativeBytes(plan.source), nativeBytes(plan.destination)};
    const bool started = co_await shell.AuthorizeAndExecute(variant.command, arguments);
    if (started) {
        co_await platform().scheduler.pause(variant.wait);
        co_await shell.waitForCommandEnd(kCommandEndLimit);
        co_return StepOutcome::Done;
    }
    const qint32 error = shell.ErrorNumber();
    if (error != 0) {
        if (variant.showsErrorNumber)
            co_await platform().dialogs.messageBox(QStringLiteral("Unknown error! ") + QString::number(error));
        co_await platform().dialogs.messageBox(QStringLiteral("Wrong password.\n\nPlease try it later again."));
    }
    if (resolvesAndExists(plan.staged))
        plan.staged.remove();
    co_return error != 0 ? StepOutcome::Failed : StepOutcome::Cancelled;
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
