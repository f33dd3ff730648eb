#include "NoLogoTh.h"

#include "LogoInstall.h"

#include "platform/Picture.h"
#include "artwork/BuiltinPictures.h"
#include "ui/Canvas.h"
#include "ui/MainWin.h"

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
    view.showNewLogo(BuiltinPictures::NoLG2());
    session.MyLogo = emptyLogo();
    JobOutcome result;
    co_await runWithMissingObjectFallback(
        [&session, &view, &result](StepPlan& plan) {
            return LogoInstall::run(session, view, plan, StepVariants::NoLogo, result);
        },
        [&session, &view, &result](StepPlan& plan) { return LogoInstall::fallback(session, view, plan, result); });
    co_return result;
}
