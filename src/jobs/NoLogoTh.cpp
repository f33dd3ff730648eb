#include "NoLogoTh.h"

#include "LogoInstall.h"

#include "platform/Picture.h"
#include "artwork/BuiltinPictures.h"
#include "session/JobView.h"
#include "session/VolumeSession.h"

namespace {

Picture emptyLogo()
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::transparent);
    return makePicture(std::move(pixel));
}

} // namespace

QCoro::Task<JobOutcome> NoLogoTh(VolumeSession& session, JobView& view)
{
    const Picture shownBefore = view.newLogo();
    const Picture logoBefore = session.MyLogo;
    view.showNewLogo(BuiltinPictures::NoLG2());
    session.MyLogo = emptyLogo();
    JobOutcome result;
    co_await runWithMissingObjectFallback(
        [&session, &view, &result](StepPlan& plan) {
            return LogoInstall::run(session, view, plan, StepVariants::NoLogo, result);
        },
        [&session, &view, &result](StepPlan& plan) { return LogoInstall::fallback(session, view, plan, result); });
    // A command that failed left the system's logo as it was, so the view and the state go back
    // to what they were before the click: the no-logo picture is no chosen logo that a later
    // install could put in place.
    if (result.kind == JobOutcome::Kind::Failed) {
        session.MyLogo = logoBefore;
        view.showNewLogo(shownBefore);
    }
    co_return result;
}
