#pragma once

#include <QSize>
#include <cstdlib>
#include <memory>

// Pixels decoded outside the picture module, handed to it to be drawn: 8-bit sRGB with three
// bands, or grey with one, rows packed. Allocated with malloc, so that libvips can take them over
// without a copy.
struct DecodedRows {
    struct Free {
        void operator()(void* pixels) const { std::free(pixels); }
    };
    std::unique_ptr<void, Free> pixels;
    QSize size;
    int bands = 0;

    size_t bytes() const { return size_t(size.width()) * size_t(size.height()) * size_t(bands); }
};
