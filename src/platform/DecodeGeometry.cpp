/*
 * Maps a draw plan onto a picture decoded at a reduced size: picking a JPEG shrink factor, then
 * finding the drawn region in decoded pixels.
 */
#include "DecodeGeometry.h"

#include <algorithm>
#include <cmath>

namespace DecodeGeometry {

int jpegShrink(QSize fullSize, const ScaledDraw& draw)
{
    // Example: a 1000x800 source drawn at 300x300 gives min(3.33, 2.67) = 2.67, so shrink stops at
    // 2, because 4 exceeds it.
    const double factor = std::min(double(draw.source.width()) / draw.size.width(),
                                   double(draw.source.height()) / draw.size.height());
    int shrink = 1;
    while (shrink < 8 && shrink * 2 <= factor)
        shrink *= 2;
    // Each side must keep at least one pixel of the region.
    while (shrink > 1 && (fullSize.width() / shrink < 1 || fullSize.height() / shrink < 1))
        shrink /= 2;
    return shrink;
}

QRect decodedRegion(QSize decoded, QSize fullSize, const ScaledDraw& draw)
{
    const QRect covered = draw.source.intersected(QRect(QPoint(), fullSize));
    if (covered.isEmpty())
        return {};
    const double sx = double(decoded.width()) / fullSize.width();
    const double sy = double(decoded.height()) / fullSize.height();
    // Example: 1000 wide decoded at 500 gives sx 0.5; x 101, width 300 round to 51..201. Clamping
    // keeps at least one pixel inside the decoded image.
    const int left = std::clamp(int(std::lround(covered.x() * sx)), 0, decoded.width() - 1);
    const int top = std::clamp(int(std::lround(covered.y() * sy)), 0, decoded.height() - 1);
    const int right = std::clamp(int(std::lround((covered.x() + covered.width()) * sx)), left + 1, decoded.width());
    const int bottom = std::clamp(int(std::lround((covered.y() + covered.height()) * sy)), top + 1, decoded.height());
    return QRect(left, top, right - left, bottom - top);
}

QImage transparent(QSize size)
{
    QImage empty(size, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    return empty;
}

} // namespace DecodeGeometry
