#include "ReSetTh.h"

#include "JobSteps.h"

#include "app/ArtworkLocations.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/RepeatingTimer.h"
#include "platform/Scheduler.h"
#include "privileged/PrivilegedStep.h"
#include "session/JobView.h"
#include "session/VolumeSession.h"
#include "store/BackupOrigin.h"
#include "store/ReplacedHistory.h"

#include <optional>

using namespace std::chrono_literals;

namespace {

enum class Branch { None, Image, LinenLogo, TiffLogo };

Branch chooseBranch(const VolumeSession& session, const JobView& view)
{
    const int tab = view.page();
    if (tab == 0)
        return Branch::Image;
    if (tab == 1 && JobSteps::usesLinenLogo(session.SysVer))
        return Branch::LinenLogo;
    if (tab == 1 && JobSteps::usesTiffLogo(session.SysVer))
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

bool isUsableBackup(const VolumeSession& session, Branch branch, const FileHandle& backup)
{
    const bool artFile = branch == Branch::Image && session.locations().usesArtFile();
    return JobSteps::isUsableBackup(backup, artFile ? JobSteps::BackupKind::ArtFile : JobSteps::BackupKind::Picture);
}

FileHandle backupOf(const ArtworkLocations& at, Branch branch)
{
    return branch == Branch::Image ? at.imageBackup() : at.logoBackup();
}

FileHandle systemFileOf(const ArtworkLocations& at, Branch branch)
{
    return branch == Branch::Image ? at.imageFile() : at.logoFile();
}

// The system file is still what the backup's build had: the backup's own bytes, or a picture
// this program installed while that build ran, which an update would have replaced. Its backup
// is then this system's original too, and nothing needs asking.
bool unchangedSinceBackup(const VolumeSession& session, Branch branch, const BackupOrigin& origin)
{
    const ArtworkLocations at = session.locations();
    const FileHandle current = systemFileOf(at, branch);
    const QByteArray now = ReplacedHistory::digestOf(current);
    if (now.isEmpty())
        return false;
    if (now == ReplacedHistory::digestOf(backupOf(at, branch)))
        return true;
    return ReplacedHistory(at).isOwnInstall(current.name(), now, origin.buildVersion);
}

QString otherBuildQuestion(const VolumeSession& session, Branch branch, const RestoreCheck& check)
{
    const QString what = branch == Branch::Image ? QStringLiteral("login image") : QStringLiteral("login logo");
    const QString old = check.origin->buildVersion;
    const FileHandle backup = backupOf(session.locations(), branch);
    return QStringLiteral("The original %1 was backed up from build %2 of this system (Mac OS X %3). The volume now "
                          "runs build %4 (Mac OS X %5), after a system update.\n\n"
                          "Restore the backup of build %2? It puts that build's %1 back over the one in place now; "
                          "the file replaced is kept in Sceneva's history first.\n\nThe backup: %6")
        .arg(what, old, check.origin->productVersion, check.now.buildVersion, check.now.productVersion,
             backup.isEmpty() ? QStringLiteral("missing") : backup.displayPath());
}

// The copy itself, or the message that there is nothing sound to copy; no password is asked
// for a copy that could only fail or put a broken file in the system's place.
QCoro::Task<StepOutcome> restoreStep(VolumeSession& session, Branch branch, StepVariant variant, const StepPlan& plan)
{
    if (!isUsableBackup(session, branch, plan.source)) {
        co_await platform().dialogs.messageBox(missingBackupMessage(branch, plan.source));
        co_return StepOutcome::Skipped;
    }
    co_return co_await JobSteps::keptStep(session, std::move(variant), plan, false);
}

// Timer1 back on, then the preview. In the body the art-file systems empty the staging folder
// first, because the preview copies the art file there and unpacks it anew; the fallback skips
// that and the pauses around the preview. False when the preview ended the program.
QCoro::Task<bool> imageClosing(VolumeSession& session, JobView& view, bool inBody)
{
    Scheduler& scheduler = platform().scheduler;
    session.Timer1()->start();
    co_await scheduler.pause(200ms);
    const ArtworkLocations at = session.locations();
    const bool reunpack = inBody && at.usesArtFile();
    if (reunpack) {
        co_await session.SubfolderDeleteLoop(at.desktopTemp());
        co_await scheduler.pause(200ms);
    }
    if (!co_await session.drawCurrentImage(view))
        co_return false;
    if (reunpack)
        co_await scheduler.pause(200ms);
    view.hideStatus();
    co_return true;
}

void logoClosing(VolumeSession& session, JobView& view, const StepVariant& variant)
{
    if (variant.restartsTimer)
        session.Timer1()->start();
    session.drawCurrentLogo(view);
    view.hideStatus();
}

// The job's outcome from its copy, if one ran. A copy skipped had a backup unfit to copy; one not
// kept, a system file that could not be kept first.
JobOutcome copyOutcome(const std::optional<StepOutcome>& copy)
{
    if (!copy || *copy == StepOutcome::Skipped)
        return JobOutcome::of(JobOutcome::Kind::NotPrepared,
                              QStringLiteral("nothing was copied: the backup is missing or damaged"));
    return JobSteps::outcomeOf(*copy);
}

QCoro::Task<> restoreBody(VolumeSession& session, JobView& view, StepPlan& plan, std::optional<StepOutcome>& copy,
                          JobOutcome& result)
{
    Scheduler& scheduler = platform().scheduler;
    const Branch branch = chooseBranch(session, view);
    if (branch == Branch::None)
        co_return;
    const ArtworkLocations at = session.locations();
    // Another volume's backup would replace this system's own artwork; another build's is put
    // back only when the person chooses it.
    const RestoreCheck check = checkRestore(at.originRecord(), platform().system);
    if (check.kind == RestoreCheck::Kind::Refused) {
        result = JobOutcome::of(JobOutcome::Kind::NotPrepared, QStringLiteral("the backup belongs to another system"));
        co_await platform().dialogs.messageBox(check.refusal);
        view.hideStatus();
        co_return;
    }
    if (check.kind == RestoreCheck::Kind::OtherBuild && !unchangedSinceBackup(session, branch, *check.origin)) {
        const QString question = otherBuildQuestion(session, branch, check);
        const QString accept = restoreOtherBuildAccept(check.origin->buildVersion);
        const bool chosen = co_await platform().dialogs.confirm(question, accept);
        if (!chosen) {
            const QString why = QStringLiteral("the backup is of build %1, not %2")
                                    .arg(check.origin->buildVersion, check.now.buildVersion);
            result = JobOutcome::of(JobOutcome::Kind::Declined, why);
            view.hideStatus();
            co_return;
        }
    }
    view.showStatus();
    if (branch == Branch::Image) {
        co_await scheduler.pause(200ms);
        plan.source = at.imageBackup();
        plan.destination = at.imageFolder();
        co_await scheduler.pause(200ms);
        copy = co_await restoreStep(session, branch, StepVariants::Restore, plan);
        result = copyOutcome(copy);
        if (copy == StepOutcome::CommandFailed) {
            JobSteps::keepViewAfterFailedCommand(session, view, StepVariants::Restore);
            co_return;
        }
        const bool shown = co_await imageClosing(session, view, true);
        if (!shown)
            result = JobOutcome::of(JobOutcome::Kind::Ended);
        co_return;
    }
    plan.source = at.logoBackup();
    plan.destination = at.logoFile();
    copy = co_await restoreStep(session, branch, StepVariants::Restore, plan);
    result = copyOutcome(copy);
    if (copy == StepOutcome::CommandFailed)
        JobSteps::keepViewAfterFailedCommand(session, view, StepVariants::Restore);
    else
        logoClosing(session, view, StepVariants::Restore);
}

// copy is what the body's step came to, if the body got that far. A copy that already ran is not
// asked for again: the backup is still the same file, so a second password would only copy the
// same bytes again. A backup the body could not even name (its folder has gone since the start)
// is as missing as one the body found missing, and is reported the same way.
QCoro::Task<> restoreFallback(VolumeSession& session, JobView& view, StepPlan& plan, std::optional<StepOutcome> copy,
                              JobOutcome& result)
{
    const Branch branch = chooseBranch(session, view);
    if (branch == Branch::None)
        co_return;
    const StepVariant variant = branch == Branch::TiffLogo ? StepVariants::RestoreLogoFallback10_56 : StepVariants::Restore;
    // The check reads the whole of an art-file backup, so only when a retry may need it.
    const bool usable = copy != StepOutcome::Done && isUsableBackup(session, branch, plan.source);
    if (!copy && !usable)
        co_await platform().dialogs.messageBox(missingBackupMessage(branch, plan.source));
    else if (copy != StepOutcome::Done && usable)
        copy = co_await JobSteps::keptStep(session, variant, plan, true);
    result = copyOutcome(copy);
    if (copy == StepOutcome::CommandFailed) {
        JobSteps::keepViewAfterFailedCommand(session, view, variant);
        co_return;
    }
    if (branch != Branch::Image) {
        logoClosing(session, view, variant);
        co_return;
    }
    const bool shown = co_await imageClosing(session, view, false);
    if (!shown)
        result = JobOutcome::of(JobOutcome::Kind::Ended);
}

} // namespace

QString restoreOtherBuildAccept(const QString& build)
{
    return QStringLiteral("Restore %1 Backup").arg(build);
}

QCoro::Task<JobOutcome> ReSetTh(VolumeSession& session, JobView& view)
{
    std::optional<StepOutcome> copy;
    JobOutcome result;
    co_await runWithMissingObjectFallback(
        [&session, &view, &copy, &result](StepPlan& plan) { return restoreBody(session, view, plan, copy, result); },
        [&session, &view, &copy, &result](StepPlan& plan) {
            return restoreFallback(session, view, plan, copy, result);
        });
    co_return result;
}
