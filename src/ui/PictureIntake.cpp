#include "PictureIntake.h"

#include "artwork/PreviewGeometry.h"
#include "platform/FileHandle.h"
#include "platform/MissingObject.h"

#include <QPainter>

using namespace PreviewGeometry;

namespace {

const QColor kLogoFrameColour(232, 232, 232);

OpenedPicture open(const FileHandle& file, const DrawPlan& plan)
{
    try {
        return openPicture(file, plan);
    } catch (const MissingObject&) {
        // A drag without a file is refused like an unreadable one.
        return {};
    }
}

QImage logoFrame(const QImage& logo)
{
    QImage frame(LogoSide, LogoSide, QImage::Format_ARGB32_Premultiplied);
    frame.fill(kLogoFrameColour);
    QPainter painter(&frame);
    painter.drawImage(centredInLogoFrame(logo.size()), logo);
    return frame;
}

} // namespace

namespace PictureIntake {

Picture imagePreview(const FileHandle& file)
{
    // Decoded straight at the drawn size: a big JPEG is then read at a fraction of its pixels.
    const OpenedPicture opened = open(file, [](QSize full) {
        return std::optional<ScaledDraw>(ScaledDraw{QRect(QPoint(), full), imageDrawnSize(full)});
    });
    if (!opened.picture)
        return {};
    QImage preview(ImagePreview, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    QPainter painter(&preview);
    painter.drawImage(QPoint(), *opened.picture);
    painter.end();
    return makePicture(std::move(preview));
}

std::optional<NewLogo> newLogo(const FileHandle& file)
{
    // Only a larger logo is reduced; its alpha is scaled with it. Smaller and exact logos are
    // kept as they were read, with their own transparency.
    const OpenedPicture opened = open(file, [](QSize full) -> std::optional<ScaledDraw> {
        if (logoCase(full) != LogoCase::Larger)
            return std::nullopt;
        return ScaledDraw{QRect(QPoint(), full), reducedLogoSize(full)};
    });
    if (!opened.picture)
        return std::nullopt;
    if (logoCase(opened.fullSize) == LogoCase::Exact)
        return NewLogo{opened.picture, opened.picture};
    return NewLogo{makePicture(logoFrame(*opened.picture)), opened.picture};
}

QString refusalText(const QString& errorNumber)
{
    return QStringLiteral("There is a problem with the image. ") + errorNumber + QStringLiteral("\n")
           + QStringLiteral("The image can not be read.") + QStringLiteral("\n\n") + QStringLiteral("Try another image!");
}

} // namespace PictureIntake
