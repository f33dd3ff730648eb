/*
 * Bounds picture sizes, names formats by their leading bytes, and gives Qt's readers the same
 * pixel bound.
 */
#include "PictureFormat.h"

#include <QImageReader>

bool withinPictureLimit(QSize size)
{
    // The product is taken in 64 bits: 65535 × 65535 would overflow int.
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxPictureSide
           && size.height() <= kMaxPictureSide && qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

std::optional<PictureFormat> sniffPictureFormat(const QByteArray& head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return PictureFormat::Png;
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return PictureFormat::Tiff;
    if (head.startsWith("8BPS"))
        return PictureFormat::Photoshop;
    return std::nullopt;
}

// Four bytes a pixel: by default 256 megapixels become a 1024 MiB limit.
void limitQtReaders()
{
    // Qt's 128 MB default would refuse an ordinary 6000 x 6000 wallpaper.
    QImageReader::setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)));
}
