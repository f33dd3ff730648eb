#pragma once

#include <QImage>
#include <functional>

class FileHandle;

// A plain PNG (8-bit RGB or RGBA, not interlaced) decoded a band of rows at a time, for a caller
// that only draws it smaller: its whole decoded picture, five megabytes for one screen of
// 1440×900, never exists at once. Each band comes with `margin` rows of its neighbours above and
// below where the picture has them, so that a filter reaching into the next band sees the same
// pixels it would see in the whole picture. The pixels are those Qt's own reader gives.
namespace PngBands {

enum class Result {
    Read,     // every band was handed over
    NotPlain, // not a PNG of that kind: nothing was handed over, read it whole instead
    Failed,   // damaged, cut off or too big: what was handed over is to be thrown away
};

struct Band {
    const QImage& rows; // picture rows first … first + rows.height() - 1
    int first;
    int top;   // the rows this band brings in: top … top + count - 1
    int count;
};

// How a band's rows are laid out: as Qt's reader gives them (RGB32 or ARGB32), or packed as the
// file has them (RGB888 or RGBA8888, alpha not premultiplied).
enum class Layout { Qt, Packed };

// Called once with the picture's size, and whether it has alpha, before any band; may refuse it.
using Begin = std::function<bool(QSize size, bool alpha)>;
using Draw = std::function<void(const Band&)>;

Result read(const FileHandle& file, int bandRows, int margin, const Begin& begin, const Draw& draw,
            Layout layout = Layout::Qt);
// The same from an open file, read from its start; fd stays open.
Result read(int fd, int bandRows, int margin, const Begin& begin, const Draw& draw, Layout layout = Layout::Qt);

} // namespace PngBands
