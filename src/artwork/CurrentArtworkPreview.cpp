#include "CurrentArtworkPreview.h"

#include "ArtFileBridge.h"
#include "ArtFileFailure.h"
#include "PreviewGeometry.h"
#include "app/ArtworkLocations.h"
#include "app/SystemCode.h"
#include "app/StartupFailure.h"
#include "platform/OffThread.h"
#include "platform/PngBands.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/SystemError.h"
#include "store/SubfolderDeleteLoop.h"

#include <QCoro/QCoroFuture>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

using namespace std::chrono_literals;

namespace {

// A preview, or what stopped it, carried back from the thread that made it.
struct Preview {
    Picture picture;
    std::exception_ptr failure;
};

// fitImage() of a plain PNG, drawn band by band while it is decoded: the art file's entries are
// such PNGs, and their whole decoded pixels would be the largest thing the start ever holds.
// Each preview row is drawn once, from the band that holds the picture rows it is sampled
// from, so the pixels are those of the whole picture drawn at once. Empty when the file is not
// such a PNG.
std::optional<Picture> bandedPreviewOf(const FileHandle& source)
{
    QImage preview;
    std::optional<QPainter> painter;
    QSize drawn;
    double sx = 1;
    double sy = 1;
    const auto begin = [&](QSize full, bool) {
        // A picture too thin to give a preview row gives an empty preview, as it does whole.
        drawn = PreviewGeometry::imageDrawnSize(full);
        sx = double(drawn.width()) / full.width();
        sy = double(drawn.height()) / full.height();
        preview = QImage(PreviewGeometry::ImagePreview, QImage::Format_ARGB32_Premultiplied);
        preview.fill(Qt::transparent);
        painter.emplace(&preview);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        return true;
    };
    // The first preview row whose centre samples the picture at or below row y.
    const auto previewRow = [&](int y) { return std::clamp(int(std::ceil(y * sy - 0.5)), 0, drawn.height()); };
    const auto draw = [&](const PngBands::Band& band) {
        const int from = previewRow(band.top);
        const int to = previewRow(band.top + band.count);
        if (to <= from)
            return;
        painter->save();
        painter->setClipRect(QRect(0, from, drawn.width(), to - from));
        painter->setTransform(QTransform::fromTranslate(0, band.first * sy).scale(sx, sy));
        painter->drawImage(QPointF(), band.rows);
        painter->restore();
    };
    // Two rows of margin: the smooth filter reads one row to either side of its sample.
    switch (PngBands::read(source, 64, 2, begin, draw)) {
    case PngBands::Result::Read:
        painter.reset();
        return makePicture(std::move(preview));
    case PngBands::Result::Failed:
        return Picture();
    case PngBands::Result::NotPlain:
        break;
    }
    return std::nullopt;
}

// Decodes off the user-interface thread. A failure is kept until the caller is ready for it, so
// it surfaces exactly where a decode on the caller's own thread would have raised it.
QFuture<Preview> startPreview(const ArtworkLocations& locations)
{
    FileHandle source;
    try {
        source = locations.previewSource();
    } catch (...) {
        return QtFuture::makeReadyFuture(Preview{{}, std::current_exception()});
    }
    return offThread<Preview>([source = std::move(source)] {
        try {
            return Preview{CurrentArtworkPreview::previewOf(source), {}};
        } catch (...) {
            return Preview{{}, std::current_exception()};
        }
    });
}

} // namespace

QCoro::Task<Picture> CurrentArtworkPreview::currentImage(const ArtworkLocations& locations)
{
    if (locations.usesArtFile()) {
        // Whatever an earlier run left here (it may have ended without its close handler) must
        // not stand in for a failed unpack, nor be packed into the next art file.
        const FileHandle staging = locations.desktopTemp();
        int leftOver = 0;
        co_await subfolderDeleteLoop(staging, &leftOver);
        if (leftOver != 0)
            throw ArtFileFailure(QStringLiteral("The folder %1 could not be emptied: %2.")
                                     .arg(staging.displayPath(), systemErrorText(leftOver)));
        const ArtFileBridge bridge(locations);
        // A failed step is told with its cause; nothing after it runs on what it did not make.
        const QString copyFailure = co_await bridge.copyArtFile();
        if (!copyFailure.isEmpty())
            throw ArtFileFailure(copyFailure);
        co_await platform().scheduler.pause(200ms);
        const QString unpackFailure = co_await bridge.unpack();
        if (!unpackFailure.isEmpty())
            throw ArtFileFailure(unpackFailure);
        const FileHandle entry = locations.previewSource();
        if (entry.isEmpty() || !entry.exists())
            throw ArtFileFailure(QStringLiteral("The art-file tool unpacked the system art file without its entry ")
                                 + locations.row().previewEntry + u'.');
        // The entry is decoded while the pause runs, instead of after it: the preview still
        // appears when the pause ends, and the decoding adds nothing to the start.
        QFuture<Preview> decoding = startPreview(locations);
        co_await platform().scheduler.pause(1000ms);
        const Preview preview = co_await decoding;
        if (preview.failure)
            std::rethrow_exception(preview.failure);
        co_return preview.picture;
    }
    co_return previewOf(locations.imageFile());
}

Picture CurrentArtworkPreview::previewOf(const FileHandle& source)
{
    if (std::optional<Picture> banded = bandedPreviewOf(source)) {
        requirePicture(*banded);
        return *banded;
    }
    const Picture picture = readPictureWithQt(source);
    return makePicture(fitImage(requirePicture(picture)));
}

Picture CurrentArtworkPreview::currentLogo(const ArtworkLocations& locations, const Picture& noLogo)
{
    const Picture logo = readPictureWithQt(locations.logoFile());
    requirePicture(logo);
    return fitLogo(logo, noLogo);
}

QImage CurrentArtworkPreview::fitImage(const QImage& source)
{
    QImage preview(PreviewGeometry::ImagePreview, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::transparent);
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), PreviewGeometry::imageDrawnSize(source.size())), source);
    return preview;
}

Picture CurrentArtworkPreview::fitLogo(const Picture& logo, const Picture& noLogo)
{
    const int width = logo->width();
    const int height = logo->height();
    const int side = PreviewGeometry::LogoSide;
    if ((width < side || height < side) && width != 1 && height != 1)
        return makePicture(framedLogo(*logo));
    if (width == 1 && height == 1)
        return noLogo;
    return logo;
}

QImage CurrentArtworkPreview::framedLogo(const QImage& logo)
{
    QImage frame(PreviewGeometry::LogoSide, PreviewGeometry::LogoSide, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(232, 232, 232));
    QPainter painter(&frame);
    painter.drawImage(PreviewGeometry::centredInLogoFrame(logo.size()), logo);
    return frame;
}

QString CurrentArtworkPreview::failureProblem(qint32 code, const MissingObject& failure)
{
    const QString problem = failureProblem(code);
    const auto* artFile = dynamic_cast<const ArtFileFailure*>(&failure);
    if (!artFile)
        return problem;
    // Also where the message is not read to its end, or not shown at all.
    qWarning("%s: %s", qPrintable(problem), qPrintable(artFile->cause()));
    return problem + QStringLiteral("\n\n") + artFile->cause();
}

QString CurrentArtworkPreview::failureProblem(qint32 code)
{
    if (code == SystemCode::Lion74)
        return problemText(QStringLiteral("#267/10.7-4"));
    if (code == SystemCode::MountainLion)
        return problemText(QStringLiteral("#272/10.8"));
    return {};
}
