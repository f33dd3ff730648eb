#include "PictureIntake.h"

#include "artwork/CurrentArtworkPreview.h"
#include "artwork/PreviewGeometry.h"
#include "platform/FileHandle.h"
#include "platform/MissingObject.h"
#include "platform/PictureModule.h"

#include <QDateTime>

using namespace PreviewGeometry;

namespace {

OpenedPicture open(const FileHandle& file, const DrawPlan& plan)
{
    try {
        return openPicture(file, plan);
    } catch (const MissingObject&) {
        // A drag without a file is refused like an unreadable one.
        return {};
    }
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
    // Already at its drawn size, so the preview's own fitting places it without scaling.
    return makePicture(CurrentArtworkPreview::fitImage(*opened.picture));
}

StampedPreview stampedImagePreview(const FileHandle& file, const QDateTime& now)
{
    // Times at least this old are past every file system's granularity (FAT's is two seconds).
    constexpr qint64 kSettled = 3;
    StampedPreview preview;
    preview.file = file;
    if (!file.isEmpty())
        preview.stamp = file.settledStamp(now.addSecs(-kSettled));
    preview.picture = imagePreview(file);
    if (!preview.picture)
        preview.stamp.clear();
    return preview;
}

bool unchangedSince(const StampedPreview& preview, const FileHandle& file)
{
    return preview.picture && !preview.stamp.isEmpty() && !file.isEmpty() && preview.file == file
           && file.stamp() == preview.stamp;
}

LogoRead newLogo(const FileHandle& file)
{
    // Only a larger logo is reduced; its alpha is scaled with it. Smaller and exact logos are
    // kept as they were read, with their own transparency.
    const OpenedPicture opened = open(file, [](QSize full) -> std::optional<ScaledDraw> {
        if (logoCase(full) != LogoCase::Larger)
            return std::nullopt;
        return ScaledDraw{QRect(QPoint(), full), reducedLogoSize(full)};
    });
    if (!opened.picture)
        return LogoRead{std::nullopt, opened.readerMissing};
    if (logoCase(opened.fullSize) == LogoCase::Exact)
        return LogoRead{NewLogo{opened.picture, opened.picture}};
    return LogoRead{NewLogo{makePicture(CurrentArtworkPreview::framedLogo(*opened.picture)), opened.picture}};
}

QString refusalText(const QString& errorNumber)
{
    return QStringLiteral("There is a problem with the image. ") + errorNumber + QStringLiteral("\n")
           + QStringLiteral("The image can not be read.") + QStringLiteral("\n\n") + QStringLiteral("Try another image!");
}

namespace {

QString problemText(const QString& what, const std::optional<PictureModule::Failure>& failure)
{
    const QString file = failure ? QString::fromLocal8Bit(failure->file.c_str()) : QString();
    const QString reason = failure ? failure->reason : QStringLiteral("unknown error");
    return what + QStringLiteral("\n\n") + file + QStringLiteral("\n") + reason + QStringLiteral("\n\n")
           + QStringLiteral("Install Sceneva again.");
}

} // namespace

QString moduleProblemText()
{
    return problemText(QStringLiteral("Sceneva cannot read pictures: its picture module could not be loaded."),
                       PictureModule::failure());
}

QString photoshopProblemText()
{
    return problemText(QStringLiteral("Sceneva cannot read Photoshop files: its Photoshop module could not be loaded."),
                       PictureModule::photoshopFailure());
}

} // namespace PictureIntake
