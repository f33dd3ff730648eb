#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QtEndian>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Whole-file helpers for fixtures.

// The file's bytes; empty when it cannot be read.
inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a file whose name is taken byte for byte, valid in no encoding perhaps; empty when
// it cannot be read.
inline std::string bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The picture as a file of the format would hold it; empty when it cannot be written so.
inline QByteArray encodedImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

// A picture with detail everywhere, so that the compressor cannot shrink it much.
inline QImage noisePicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state >> 8);
        }
    }
    return image;
}

// A PNG of the picture, spoilt in its last IDAT chunk as damaged downloads and disks leave them:
// the chunk's checksum wrong while its data is whole, or the file ending half-way through the
// chunk. Readers notice either only after most rows were decoded.
enum class PngFault { BadChecksum, CutInImageData };
inline QByteArray brokenPng(const QImage& image, PngFault fault)
{
    QByteArray png = encodedImage(image, "PNG");
    const qsizetype type = png.lastIndexOf("IDAT");
    if (type < 4)
        return {};
    const qsizetype length = qFromBigEndian<quint32>(png.constData() + type - 4);
    const qsizetype checksum = type + 4 + length;
    if (fault == PngFault::CutInImageData)
        return png.left(type + 4 + length / 2);
    for (qsizetype i = checksum; i < checksum + 4; ++i)
        png[i] = char(png[i] ^ 0x5A);
    return png;
}

// Writes the bytes, making the folders on the way.
inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
