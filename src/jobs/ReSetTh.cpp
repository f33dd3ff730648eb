#include "ReSetTh.h"

#include "JobSteps.h"

#include "app/ArtworkLocations.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/RepeatingTimer.h"
#include "platform/Scheduler.h"
#include "privileged/PrivilegedStep.h"
#include "store/BackupOrigin.h"
#include "ui/MainWin.h"

#include <QTabWidget>
#include <optional>

using namespace std::chrono_literals;

namespace {

enum class Branch { None, Image, LinenLogo, TiffLogo };

Branch chooseBranch(const MainWin& window)
{
    const int tab = window.TabMenu()->currentIndex();
    if (tab == 0)
        return Branch::Image;
    if (tab == 1 && JobSteps::usesLinenLogo(window.SysVer))
        return Branch::LinenLogo;
    if (tab == 1 && JobSteps::usesTiffLogo(window.SysVer))
        return Branch::TiffLogo;
    return Branch::None;
}

QString missingBackupMessage(Branch branch, const FileHandle& backup)
{
    const QString what = branch == Branch::Image ? QStringLiteral("login image") : QStringLiteral("login logo");
    QString text = QStringLiteral("The original %1 cannot be restored: its backup is missing or damaged.").arg(what);
    if (!backup.isEmpty())
        text += QStringLiteral("\n\n") + backup.displayPath();
    return text + QStringLiteral("\n\nNothing was changed.");
}

bool isUsableBackup(const MainWin& window, Branch branch, const FileHandle& backup)
{
    const bool artFile = branch == Branch::Image && ArtworkLocations(platform().system, window.SysVer).usesArtFile();
    return JobSteps::isUsableBackup(backup, artFile ? JobSteps::BackupKind::ArtFile : JobSteps::BackupKind::Picture);
}

// The copy itself, or the message that there is nothing sound to copy; no password is asked
// for a copy that could only fail or put a broken file in the system's place.
QCoro::Task<StepOutcome> restoreStep(MainWin& window, Branch branch, StepVariant variant, const StepPlan& plan)
{
    if (!isUsableBackup(window, branch, plan.source)) {
        co_await platform().dialogs.messageBox(missingBackupMessage(branch, plan.source));
        co_return StepOutcome::Skipped;
    }
    co_return co_await runPrivilegedStep(*window.AuthorizationShell1(), std::move(variant), plan);
}

// Timer1 back on, then the preview. In the body the art-file systems empty the staging folder
// first, because the preview copies the art file there and unpacks it anew; the fallback skips
// that and the pauses around the preview. False when the preview ended the program.
QCoro::Task<bool> imageClosing(MainWin& window, bool inBody)
{
    Scheduler& scheduler = platform().scheduler;
    const qint32 code = window.SysVer;
    window.Timer1()->start();
    co_await scheduler.pause(200ms);
    const ArtworkLocations at(platform().system, code);
    const bool reunpack = inBody && at.usesArtFile();
    if (reunpack) {
        co_await window.SubfolderDeleteLoop(at.desktopTemp());
        co_await scheduler.pause(200ms);
    }
    if (!co_await JobSteps::drawCurrentImage(window, code))
        co_return false;
    if (reunpack)
        co_await scheduler.pause(200ms);
    JobSteps::closeStatus(window);
    co_return true;
}

void logoClosing(MainWin& window, const StepVariant& variant)
{
    if (variant.restartsTimer)
        window.Timer1()->start();
    JobSteps::drawCurrentLogo(window, window.SysVer);
    JobSteps::closeStatus(window);
}

QCoro::Task<> restoreBody(MainWin& window, StepPlan& plan, std::optional<StepOutcome>& copy)
{
    Scheduler& scheduler = platform().scheduler;
    const Branch branch = chooseBranch(window);
    if (branch == Branch::None)
        co_return;
    const ArtworkLocations at(platform().system, window.SysVer);
    // Another volume's or another build's backup would replace this system's own artwork.
    if (const auto refusal = restoreRefusal(at.originRecord(), platform().system)) {
        co_await platform().dialogs.messageBox(*refusal);
        JobSteps::closeStatus(window);
        co_return;
    }
    JobSteps::openStatus(window);
    if (branch == Branch::Image) {
        co_await scheduler.pause(200ms);
        plan.source = at.imageBackup();
        plan.destination = at.imageFolder();
        co_await scheduler.pause(200ms);
        copy = co_await restoreStep(window, branch, StepVariants::Restore, plan);
        if (copy == StepOutcome::CommandFailed)
            JobSteps::keepWindowAfterFailedCommand(window, StepVariants::Restore);
        else
            co_await imageClosing(window, true);
        co_return;
    }
    plan.source = at.logoBackup();
    plan.destination = at.logoFile();
    copy = co_await restoreStep(window, branch, StepVariants::Restore, plan);
    if (copy == StepOutcome::CommandFailed)
        JobSteps::keepWindowAfterFailedCommand(window, StepVariants::Restore);
    else
        logoClosing(window, StepVariants::Restore);
}

// copy is what the body's step came to, if the body got that far. A copy that already ran is not
// asked for again: the backup is still the same file, so a second password would only copy the
// same bytes again. A backup the body could not even name (its folder has gone since the start)
// is as missing as one the body found missing, and is reported the same way.
QCoro::Task<> restoreFallback(MainWin& window, StepPlan& plan, std::optional<StepOutcome> copy)
{
    const Branch branch = chooseBranch(window);
    if (branch == Branch::None)
        co_return;
    const StepVariant variant = branch == Branch::TiffLogo ? StepVariants::RestoreLogoFallback10_56 : StepVariants::Restore;
    // The check reads the whole of an art-file backup, so only when a retry may need it.
    const bool usable = copy != StepOutcome::Done && isUsableBackup(window, branch, plan.source);
    if (!copy && !usable)
        co_await platform().dialogs.messageBox(missingBackupMessage(branch, plan.source));
    else if (copy != StepOutcome::Done && usable)
        copy = co_await retryPrivilegedStep(*window.AuthorizationShell1(), variant, plan);
    if (copy == StepOutcome::CommandFailed) {
        JobSteps::keepWindowAfterFailedCommand(window, variant);
        co_return;
    }
    if (branch == Branch::Image)
        co_await imageClosing(window, false);
    else
        logoClosing(window, variant);
}

} // namespace

QCoro::Task<> ReSetTh(MainWin& window)
{
    std::optional<StepOutcome> copy;
    co_await runWithMissingObjectFallback(
        [&window, &copy](StepPlan& plan) { return restoreBody(window, plan, copy); },
        [&window, &copy](StepPlan& plan) { return restoreFallback(window, plan, copy); });
}
