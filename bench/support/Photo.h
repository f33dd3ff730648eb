#pragma once

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <random>

// A photo-like picture: smooth gradients with noise, which compresses like a real photo. With
// alpha, it fades out towards the bottom right.
inline QImage photo(QSize size, bool alpha = false)
{
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::mt19937 random(42);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int r = std::clamp(x * 255 / size.width() + noise(random), 0, 255);
            const int g = std::clamp(y * 255 / size.height() + noise(random), 0, 255);
            const int b = std::clamp(((x / 200 + y / 200) % 2) * 160 + noise(random), 0, 255);
            const int a = alpha ? std::clamp(255 - (x + y) * 200 / (size.width() + size.height()), 0, 255) : 255;
            line[x] = qRgba(r, g, b, a);
        }
    }
    return image;
}

// Writes photo(size) as a JPEG at quality 90, saying so; false, with the reason on behalf of
// tool, when it cannot.
inline bool writePhotoJpeg(const QString& path, QSize size, const char* tool)
{
    std::printf("Making a %dx%d JPEG ...\n", size.width(), size.height());
    if (photo(size).save(path, "jpeg", 90))
        return true;
    std::fprintf(stderr, "%s: cannot write the picture\n", tool);
    return false;
}
