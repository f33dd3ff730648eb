#pragma once

#include "PictureFormat.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class FileHandle;

// Pictures are shared: whoever holds one keeps it alive, and identity (the same instance) is
// what tells a placeholder from a picture the user chose.
using Picture = std::shared_ptr<const QImage>;

inline Picture makePicture(QImage image)
{
    return std::make_shared<const QImage>(std::move(image));
}

// Throws MissingObject for an empty picture, as using a missing picture must end the sequence
// that tried.
const QImage& requirePicture(const Picture& picture);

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
    // The file is a Photoshop file and the Photoshop module could not be loaded
    // (PictureModule::photoshopFailure says why): no fault of the file's.
    bool readerMissing = false;
};

// Opens a JPEG, PNG, TIFF or Photoshop file (or another format Qt recognises) and draws it as the
// plan says, with a Lanczos filter. Where the plan shrinks the picture to half or less, a JPEG is
// decoded at a reduced size, so a big photo never needs its full-size pixels for a small result.
// Truncated, corrupt and oversized files give an empty picture. Throws MissingObject for an empty
// handle. The reading is the picture module's (PictureModule), but for a JPEG in plain colours
// and a plain PNG of up to 64 MiB of pixels, which are decoded here and drawn by the module as
// their rows arrive: so this waits for the module, on a worker thread, and such a picture dropped
// while the module loads is decoded meanwhile. Without the module every picture is empty.
OpenedPicture openPicture(const FileHandle& file, const DrawPlan& plan);
// The whole picture at its own size.
Picture openPicture(const FileHandle& file);

// The whole picture through Qt's own readers, which need no module: for what the program shows
// while it starts (the current artwork, the built-in pictures). Refuses truncated, corrupt and
// oversized files as openPicture does. A Photoshop file is left to openPicture.
Picture readPictureWithQt(const FileHandle& file);

// Writers; false if the file could not be written, with the reason in errno where a system call
// gave one (0 otherwise). PNG is written by the picture module, with zlib's fastest level and
// adaptive row filters; JPEG by Qt, at its default quality.
bool savePng(const QImage& image, const FileHandle& file);
bool saveJpeg(const QImage& image, const FileHandle& file);
// A picture encoded once as saveJpeg encodes it, for a caller that writes the same picture to
// several files; empty when it cannot be encoded.
QByteArray encodeJpeg(const QImage& image);
// Writes encoded bytes whole, as the writers above do; false for empty bytes.
bool saveEncoded(const QByteArray& encoded, const FileHandle& file);
