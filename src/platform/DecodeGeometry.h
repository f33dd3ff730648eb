#pragma once

#include "Picture.h"

#include <QImage>
#include <QRect>
#include <QSize>

// How a planned draw maps onto a picture decoded at a reduced size. Shared by the program, which
// decodes plain JPEGs itself, and the picture module, which draws them and reads the rest.
namespace DecodeGeometry {

// The largest factor of JPEG's own downscaling (1, 2, 4 or 8) that keeps the drawn part of the
// picture at least at its drawn size.
int jpegShrink(QSize fullSize, const ScaledDraw& draw);
// The part of a picture decoded at decoded size that the plan draws, in decoded pixels; empty
// when the plan covers none of the picture. The plan is in whole-picture coordinates.
QRect decodedRegion(QSize decoded, QSize fullSize, const ScaledDraw& draw);
// What a plan that covers none of the picture draws.
QImage transparent(QSize size);

} // namespace DecodeGeometry
