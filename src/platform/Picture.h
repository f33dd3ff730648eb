#pragma once

#include <QImage>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class FileHandle;

// Pictures are shared: whoever holds one keeps it alive, and identity (the same instance) is
// what tells a placeholder from a picture the user chose.
using Picture = std::shared_ptr<const QImage>;

Picture makePicture(QImage image);

// Throws MissingObject for an empty picture, as using a missing picture must end the sequence
// that tried.
const QImage& requirePicture(const Picture& picture);

// Every picture file is untrusted. Anything with more pixels than this is refused from its
// header, before its pixels are allocated: 256 megapixels hold every real wallpaper and photo.
#ifdef SCENEVA_FUZZ_MAX_PICTURE_PIXELS
constexpr qint64 kMaxPicturePixels = SCENEVA_FUZZ_MAX_PICTURE_PIXELS; // the fuzzer's low limit
#else
constexpr qint64 kMaxPicturePixels = qint64(256) * 1024 * 1024;
#endif

// The formats the program reads, told apart by their first bytes, never by the file's name.
// Others that Qt's readers recognise by content are read as well.
enum class PictureFormat { Jpeg, Png, Tiff, Photoshop };
std::optional<PictureFormat> sniffPictureFormat(const QByteArray& head);

// A region of a picture drawn scaled into a new picture of the given size. The region may reach
// beyond the picture; what it does not cover stays transparent.
struct ScaledDraw {
    QRect source;
    QSize size;
};
// Chooses the drawing from the picture's full size; none means the whole picture, unscaled.
using DrawPlan = std::function<std::optional<ScaledDraw>(QSize fullSize)>;

struct OpenedPicture {
    Picture picture; // empty when the file cannot be read as a picture
    QSize fullSize;  // the size of the picture in the file
};

// Opens a JPEG, PNG, TIFF or Photoshop file (or another format Qt recognises) and draws it as the plan says, with a Lanczos
// filter. Where the plan shrinks the picture to half or less, a JPEG is decoded at a reduced
// size, so a big photo never needs its full-size pixels for a small result. Truncated, corrupt
// and oversized files give an empty picture. Throws MissingObject for an empty handle.
OpenedPicture openPicture(const FileHandle& file, const DrawPlan& plan);
// The whole picture at its own size.
Picture openPicture(const FileHandle& file);

// Writers with the encoder's default quality; false if the file could not be written.
bool savePng(const QImage& image, const FileHandle& file);
bool saveJpeg(const QImage& image, const FileHandle& file);
