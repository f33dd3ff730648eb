#include "ScreenFitting.h"

#include "platform/ItemExists.h"
#include "platform/MissingObject.h"
#include "platform/OffThread.h"
#include "platform/Picture.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "platform/SystemInfo.h"
#include "platform/WorkStages.h"

#include <QCoro/QCoroFuture>
#include <QPainter>

using namespace std::chrono_literals;

QRect ScreenFitting::band(QSize picture, QSize screen)
{
    const double quotient = double(qint64(screen.height()) * picture.width()) / screen.width();
    const int height = int(quotient);
    const int top = int((picture.height() - quotient) / 2.0);
    return QRect(0, top, picture.width(), height);
}

QImage ScreenFitting::fitted(const FileHandle& picture, QSize screen)
{
    return fitted(picture, screen, screen);
}

QImage ScreenFitting::fitted(const FileHandle& picture, QSize screen, QSize size)
{
    const OpenedPicture opened = openPicture(picture, [screen, size](QSize full) {
        return std::optional<ScaledDraw>(ScaledDraw{band(full, screen), size});
    });
    if (!opened.picture)
        return {};
    // A picture that covers the whole result without transparency is the result as it is: drawn
    // on black it gives the same pixels, at the cost of two more passes over a screenful.
    if (opened.picture->size() == size && opened.picture->format() == QImage::Format_RGB32)
        return *opened.picture;
    QImage result(size, QImage::Format_RGB32);
    result.fill(Qt::black);
    QPainter painter(&result);
    painter.drawImage(QPoint(), *opened.picture);
    return result;
}

QCoro::Task<ScreenFitting::Result> ScreenFitting::fit(ArtworkLocations locations, FileHandle picture)
{
    const QSize screen = platform().system.mainScreenSize();
    const bool artFile = locations.usesArtFile();
    const FileHandle folder = artFile ? locations.unpackedEntries() : locations.desktopTemp();
    const QStringList names = artFile ? locations.row().artEntries : QStringList{locations.row().imageFile.last()};
    // The picture is opened only here, when it is drawn, so a file that has gone is told apart
    // from one that cannot be read.
    if (!resolvesAndExists(picture))
        co_return Result::PictureGone;
    if (!resolvesAndExists(folder))
        co_return Result::NoTargetFolder;
    QImage image;
    {
        const WorkStages::Scope stage(WorkStages::Fitting);
        // On a worker thread: a big photo takes a good part of a second, and the window goes on
        // (its progress wheel turns). A file that cannot be read gives a null picture there too.
        QFuture<QImage> fitting = offThread<QImage>([picture, screen] { return fitted(picture, screen); });
        image = co_await fitting;
    }
    if (image.isNull())
        throw MissingObject("the chosen login image cannot be read as a picture");
    // The art file's two entries hold the same picture: it is encoded once and written twice.
    QByteArray jpeg;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            co_await platform().scheduler.pause(200ms);
        const FileHandle target = folder.child(names.at(i));
        const WorkStages::Scope stage(WorkStages::Encode);
        if (artFile && jpeg.isEmpty())
            jpeg = encodeJpeg(image);
        if (!(artFile ? saveEncoded(jpeg, target) : savePng(image, target)))
            co_return Result::NotWritten;
    }
    co_return Result::Written;
}
