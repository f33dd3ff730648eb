#include "NoLogoTh.h"

#include "LogoInstall.h"

#include "platform/Picture.h"
#include "ui/BuiltinPictures.h"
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

QCoro::Task<> NoLogoTh(MainWin& window)
{
    window.LogoNew()->setBackdrop(BuiltinPictures::NoLG2());
    window.LogoNew()->repaint();
    window.MyLogo = emptyLogo();
    co_await runWithMissingObjectFallback(
        [&window](StepPlan& plan) { return LogoInstall::run(window, plan, StepVariants::NoLogo); },
        [&window](StepPlan& plan) { return LogoInstall::fallback(window, plan); });
}
