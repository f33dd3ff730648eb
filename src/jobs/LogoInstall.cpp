#include "LogoInstall.h"

#include "JobSteps.h"

#include "app/ArtworkLocations.h"
#include "platform/Dialogs.h"
#include "platform/ItemExists.h"
#include "platform/Picture.h"
#include "platform/Platform.h"
#include "platform/RepeatingTimer.h"
#include "platform/Scheduler.h"
#include "privileged/StepMessages.h"
#include "ui/BuiltinPictures.h"
#include "ui/Canvas.h"
#include "ui/MainWin.h"

#include <QPushButton>
#include <QTabWidget>
#include <cerrno>

using namespace std::chrono_literals;

namespace LogoInstall {
namespace {

bool hasLogoBranch(const MainWin& window)
{
    return window.TabMenu()->currentIndex() == 1
        && (JobSteps::usesLinenLogo(window.SysVer) || JobSteps::usesTiffLogo(window.SysVer));
}

QCoro::Task<> closingSteps(MainWin& window, const StepVariant& variant)
{
    const ArtworkLocations at(platform().system, window.SysVer);
    co_await window.SubfolderDeleteLoop(at.logoTemp());
    if (variant.restartsTimer)
        window.Timer1()->start();
    window.SetButton()->setEnabled(false);
    JobSteps::drawCurrentLogo(window, window.SysVer);
    window.LogoNew()->setBackdrop(BuiltinPictures::NoLG());
    JobSteps::closeStatus(window);
}

} // namespace

QCoro::Task<> run(MainWin& window, StepPlan& plan, StepVariant variant)
{
    if (!hasLogoBranch(window))
        co_return;
    JobSteps::openStatus(window);
    const ArtworkLocations at(platform().system, window.SysVer);
    // Known before the file exists, so that the fallback can retry the move.
    plan.source = at.logoStaging();
    plan.staged = plan.source;
    plan.destination = at.logoFile();
    // Held here: a drop during the pause may replace MyLogo.
    const Picture picture = window.MyLogo;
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
        const StepOutcome outcome = co_await runPrivilegedStep(*window.AuthorizationShell1(), variant, plan);
        if (outcome == StepOutcome::CommandFailed) {
            JobSteps::keepWindowAfterFailedCommand(window, variant);
            co_return;
        }
    } else {
        // Not even a fallback may move it.
        plan.source = {};
        co_await platform().dialogs.messageBox(StepMessages::notPrepared(StepMessages::Artwork::LoginLogo, cause));
    }
    co_await closingSteps(window, variant);
}

QCoro::Task<> fallback(MainWin& window, StepPlan& plan)
{
    if (!hasLogoBranch(window))
        co_return;
    const StepVariant variant = JobSteps::usesTiffLogo(window.SysVer) ? StepVariants::LogoFallback10_56 : StepVariants::Logo;
    const StepOutcome outcome = co_await retryPrivilegedStep(*window.AuthorizationShell1(), variant, plan);
    if (outcome == StepOutcome::CommandFailed) {
        JobSteps::keepWindowAfterFailedCommand(window, variant);
        co_return;
    }
    co_await closingSteps(window, variant);
}

} // namespace LogoInstall
