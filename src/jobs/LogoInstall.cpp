#include "LogoInstall.h"

#include "JobSteps.h"

#include "app/ArtworkLocations.h"
#include "platform/Dialogs.h"
#include "platform/ItemExists.h"
#include "platform/Picture.h"
#include "platform/Platform.h"
#include "platform/RepeatingTimer.h"
#include "platform/Scheduler.h"
#include "artwork/BuiltinPictures.h"
#include "privileged/StepMessages.h"
#include "session/JobView.h"
#include "session/VolumeSession.h"

#include <cerrno>

using namespace std::chrono_literals;

namespace LogoInstall {
namespace {

bool hasLogoBranch(const VolumeSession& session, const JobView& view)
{
    return view.page() == 1 && (JobSteps::usesLinenLogo(session.SysVer) || JobSteps::usesTiffLogo(session.SysVer));
}

QCoro::Task<> closingSteps(VolumeSession& session, JobView& view, const StepVariant& variant)
{
    // Named before the await: GCC 12 mishandles a temporary whose member is called inside one.
    const FileHandle staging = session.locations().logoTemp();
    co_await session.SubfolderDeleteLoop(staging);
    if (variant.restartsTimer)
        session.Timer1()->start();
    view.disableSet();
    session.drawCurrentLogo(view);
    view.showNewLogo(BuiltinPictures::NoLG());
    view.hideStatus();
}

} // namespace

QCoro::Task<> run(VolumeSession& session, JobView& view, StepPlan& plan, StepVariant variant, JobOutcome& result)
{
    result = JobOutcome::done();
    if (!hasLogoBranch(session, view))
        co_return;
    view.showStatus();
    const ArtworkLocations at = session.locations();
    // Known before the file exists, so that the fallback can retry the move.
    plan.source = at.logoStaging();
    plan.staged = plan.source;
    plan.destination = at.logoFile();
    // Held here: a drop during the pause may replace MyLogo.
    const Picture picture = session.MyLogo;
    const QImage& logo = requirePicture(picture);
    // A file left by an earlier run must never be moved in place of this one.
    QString cause;
    if (resolvesAndExists(plan.staged) && !plan.staged.remove()) {
        const int error = errno;
        cause = StepMessages::workingFolderFailure(QStringLiteral("An earlier staged logo could not be removed:"),
                                                   plan.staged.displayPath(), error);
    }
    const bool written = cause.isEmpty() && savePng(logo, plan.staged);
    if (cause.isEmpty() && !written) {
        const int error = errno;
        cause = StepMessages::workingFolderFailure(QStringLiteral("The logo could not be written to"),
                                                   plan.staged.displayPath(), error);
    }
    if (written)
        co_await platform().scheduler.pause(500ms);
    // The staged file must read back as this logo before any password is asked: an empty or
    // broken file in the system's place ends every later start of the program.
    if (written && JobSteps::isStagedPicture(plan.staged, PictureFormat::Png, logo.size())) {
        // Awaited apart from the test: GCC 12 mishandles a co_await inside a condition.
        const StepOutcome outcome = co_await JobSteps::keptStep(session, variant, plan, false);
        result = JobSteps::outcomeOf(outcome);
        if (outcome == StepOutcome::CommandFailed) {
            JobSteps::keepViewAfterFailedCommand(session, view, variant);
            co_return;
        }
    } else {
        // Not even a fallback may move it.
        plan.source = {};
        result = JobOutcome::of(JobOutcome::Kind::NotPrepared, cause);
        co_await platform().dialogs.messageBox(StepMessages::notPrepared(StepMessages::Artwork::LoginLogo, cause));
    }
    co_await closingSteps(session, view, variant);
}

QCoro::Task<> fallback(VolumeSession& session, JobView& view, StepPlan& plan, JobOutcome& result)
{
    result = JobOutcome::done();
    if (!hasLogoBranch(session, view))
        co_return;
    const StepVariant variant = JobSteps::usesTiffLogo(session.SysVer) ? StepVariants::LogoFallback10_56 : StepVariants::Logo;
    const StepOutcome outcome = co_await JobSteps::keptStep(session, variant, plan, true);
    result = outcome == StepOutcome::Skipped ? JobOutcome::of(JobOutcome::Kind::NotPrepared, JobSteps::kGone)
                                             : JobSteps::outcomeOf(outcome);
    if (outcome == StepOutcome::CommandFailed) {
        JobSteps::keepViewAfterFailedCommand(session, view, variant);
        co_return;
    }
    co_await closingSteps(session, view, variant);
}

} // namespace LogoInstall
