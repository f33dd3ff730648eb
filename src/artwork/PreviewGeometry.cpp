#include "PreviewGeometry.h"

#include <cmath>

namespace PreviewGeometry {

namespace {

// The nearest integer, halves away from zero.
int nearest(double value)
{
    return int(std::lround(value));
}


// side along the longer edge; the other edge in proportion, computed in real numbers.
QSize fitLongerSide(QSize picture, int side)
{
    const double width = picture.width();
    const double height = picture.height();
    if (height <= width)
        return QSize(side, nearest(side * height / width));
    return QSize(nearest(side * width / height), side);
}

} // namespace

QSize imageDrawnSize(QSize picture)
{
    return fitLongerSide(picture, ImagePreview.width());
}

LogoCase logoCase(QSize logo)
{
    if (logo.width() > LogoSide || logo.height() > LogoSide)
        return LogoCase::Larger;
    if (logo.width() < LogoSide || logo.height() < LogoSide)
        return LogoCase::Smaller;
    return LogoCase::Exact;
}

QSize reducedLogoSize(QSize logo)
{
    return fitLongerSide(logo, LogoSide);
}

QPoint centredInLogoFrame(QSize logo)
{
    return QPoint(nearest((LogoSide - logo.width()) / 2.0), nearest((LogoSide - logo.height()) / 2.0));
}

} // namespace PreviewGeometry
