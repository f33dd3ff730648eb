#pragma once

#include <QPoint>
#include <QSize>

// The sizes and positions of the small pictures the window shows, without any picture: the
// previews of the login image and the 90 x 90 logo frame.
namespace PreviewGeometry {

constexpr QSize ImagePreview{256, 160};
constexpr int LogoSide = 90;

// A picture drawn into the image preview: 256 along its longer side (the width when square),
// keeping its proportions.
QSize imageDrawnSize(QSize picture);

enum class LogoCase { Larger, Smaller, Exact };
// Larger when either side exceeds 90, else smaller when either side is under 90, else exact.
LogoCase logoCase(QSize logo);
// A larger logo reduced to 90 along its longer side (the width when square).
QSize reducedLogoSize(QSize logo);
// Where a logo of that size sits, unscaled, centred in the 90 x 90 frame.
QPoint centredInLogoFrame(QSize logo);

} // namespace PreviewGeometry
