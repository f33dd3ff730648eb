#include "Picture.h"

#include "FileHandle.h"
#include "MissingObject.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Opens by descriptor so that names which are not valid UTF-8 still reach the right file.
bool openByDescriptor(QFile& file, const FileHandle& handle, QIODevice::OpenMode mode)
{
    const int descriptor = mode & QIODevice::WriteOnly
                               ? ::open(handle.nativePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                               : handle.openForReading();
    if (descriptor < 0)
        return false;
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

// The format named by the file's first bytes, or empty when they are not ones listed here.
// Telling the reader the format keeps it from asking every installed image plug-in whether it
// knows the file, which loads all of them (nine shared libraries) on the first picture.
QByteArray formatFromContent(QIODevice& device)
{
    const QByteArray head = device.peek(8);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (head.startsWith(QByteArrayLiteral("II*\0")) || head.startsWith(QByteArrayLiteral("MM\0*")))
        return "tiff";
    return {};
}

bool save(const QImage& image, const FileHandle& handle, const char* format)
{
    QFile file;
    if (!openByDescriptor(file, handle, QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    return writer.write(image) && file.flush();
}

} // namespace

Picture makePicture(QImage image)
{
    return std::make_shared<const QImage>(std::move(image));
}

const QImage& requirePicture(const Picture& picture)
{
    if (!picture || picture->isNull())
        throw MissingObject("a picture that could not be obtained was used");
    return *picture;
}

Picture openPicture(const FileHandle& handle)
{
    QFile file;
    if (!openByDescriptor(file, handle, QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file);
    if (const QByteArray format = formatFromContent(file); !format.isEmpty()) {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    } else {
        reader.setDecideFormatFromContent(true);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return makePicture(std::move(image));
}

bool savePng(const QImage& image, const FileHandle& file)
{
    return save(image, file, "png");
}

bool saveJpeg(const QImage& image, const FileHandle& file)
{
    return save(image, file, "jpeg");
}
