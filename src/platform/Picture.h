#pragma once

#include <QImage>
#include <memory>

class FileHandle;

// Pictures are shared: whoever holds one keeps it alive, and identity (the same instance) is
// what tells a placeholder from a picture the user chose.
using Picture = std::shared_ptr<const QImage>;

Picture makePicture(QImage image);

// Throws MissingObject for an empty picture, as using a missing picture must end the sequence
// that tried.
const QImage& requirePicture(const Picture& picture);

// Opens a picture file (JPEG, PNG, TIFF, Photoshop where a reader exists); empty if the file
// cannot be read or decoded. Throws MissingObject for an empty handle.
Picture openPicture(const FileHandle& file);

// Writers with the encoder's default quality; false if the file could not be written.
bool savePng(const QImage& image, const FileHandle& file);
bool saveJpeg(const QImage& image, const FileHandle& file);
