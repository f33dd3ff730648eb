#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

// Every picture file is untrusted. Anything with more pixels than this is refused from its
// header, before its pixels are allocated: 256 megapixels hold every real wallpaper and photo.
#ifdef SCENEVA_FUZZ_MAX_PICTURE_PIXELS
constexpr qint64 kMaxPicturePixels = SCENEVA_FUZZ_MAX_PICTURE_PIXELS; // the fuzzer's low limit
#else
constexpr qint64 kMaxPicturePixels = qint64(256) * 1024 * 1024;
#endif
constexpr int kMaxPictureSide = 65535;

// Within both limits, and not empty.
bool withinPictureLimit(QSize size);
// The same bound for Qt's own readers (TIFF, built-in pictures, icons).
void limitQtReaders();

// The formats the program reads, told apart by their first bytes, never by the file's name.
// Others that Qt's readers recognise by content are read as well.
enum class PictureFormat { Jpeg, Png, Tiff, Photoshop };
std::optional<PictureFormat> sniffPictureFormat(const QByteArray& head);
