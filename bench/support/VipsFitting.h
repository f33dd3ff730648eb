#pragma once

#include "artwork/ScreenFitting.h"

#include <QSize>
#include <QString>
#include <string>
#include <vector>

// The program's screen fitting done by libvips' command-line tool, the anchor the benchmarks
// hold it against: crop the band that fills the screen, then scale it to the screen's size.
struct VipsFitting {
    std::vector<std::string> crop, resize;
};

// vips crops `picture` (of `size`) into `band` and resizes that into `out`.
inline VipsFitting vipsFitting(const std::string& vips, const std::string& picture, QSize size, QSize screen,
                               const std::string& band, const std::string& out)
{
    const QRect area = ScreenFitting::band(size, screen);
    // Fixed six decimals whatever the locale, as vips reads them.
    const auto decimal = [](double value) { return QString::number(value, 'f', 6).toStdString(); };
    return {{vips, "crop", picture, band, "0", std::to_string(area.y()), std::to_string(area.width()),
             std::to_string(area.height())},
            {vips, "resize", band, out, decimal(double(screen.width()) / area.width()), "--vscale",
             decimal(double(screen.height()) / area.height())}};
}
