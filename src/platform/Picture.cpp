#include "Picture.h"

#include "DecodeGeometry.h"
#include "FileHandle.h"
#include "JpegReader.h"
#include "MissingObject.h"
#include "PictureCodec.h"
#include "PictureModule.h"

#include <QFile>
#include <cerrno>
#include <QImageReader>
#include <QImageWriter>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <mutex>
#include <unistd.h>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A writer fills a temporary file in the target's folder, which replaces the target only once it
// is whole: a writer that fails, or writes nothing, must never leave a file under the target's
// name, where a job would take it for the picture. The temporary's prefix is what the start-up
// clean-up removes after a kill.
bool writeWhole(const FileHandle& handle, const std::function<bool(int fd)>& write)
{
    const std::filesystem::path& target = handle.nativePath();
    std::string temporary = (target.parent_path() / (std::string(kUnfinishedCopyPrefix) + "XXXXXX")).native();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // errno after a failure is the first failing call's, or 0 where a writer failed without one.
    errno = 0;
    bool written = ::fchmod(fd, 0644) == 0 && write(fd);
    struct stat info {};
    written = written && ::fstat(fd, &info) == 0 && info.st_size > 0;
    int error = written ? 0 : errno;
    const bool closed = ::close(fd) == 0;
    if (written && !closed)
        error = errno;
    written = closed && written;
    if (written && ::rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    if (written)
        error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
}

bool save(const QImage& image, const FileHandle& handle, const char* format)
{
    return writeWhole(handle, [&image, format](int fd) {
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return false;
        QImageWriter writer(&file, format);
        return writer.write(image) && file.flush();
    });
}

// Qt's JPEG reader finishes a file that was cut off with grey, where the module's reader refuses
// it: the JPEG must reach its end-of-image marker after its first scan. Segments before the scan
// are skipped by their lengths, since a thumbnail inside one carries a marker of its own.
bool jpegReachesItsEnd(QIODevice& file)
{
    auto byte = [&file]() -> int {
        char c = 0;
        return file.getChar(&c) ? int(uchar(c)) : -1;
    };
    if (!file.seek(2))
        return false;
    for (;;) {
        int marker = byte();
        if (marker != 0xFF)
            return false;
        while (marker == 0xFF)
            marker = byte();
        if (marker < 0)
            return false;
        if (marker == 0xDA) // start of scan
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        const int high = byte();
        const int low = byte();
        const int length = high < 0 || low < 0 ? -1 : (high << 8 | low);
        if (length < 2 || !file.seek(file.pos() + length - 2))
            return false;
    }
    bool afterFF = false;
    char buffer[64 * 1024];
    for (qint64 got; (got = file.read(buffer, sizeof buffer)) > 0;) {
        for (qint64 i = 0; i < got; ++i) {
            const uchar c = uchar(buffer[i]);
            if (afterFF && c == 0xD9)
                return true;
            afterFF = c == 0xFF;
        }
    }
    return false;
}

// A JPEG in plain colours, decoded here, without the picture module, so that a drop that comes
// while the module loads is decoded meanwhile; only the drawing waits for the module. None when
// its colours are left to the module's reader.
std::optional<OpenedPicture> openPlainJpeg(int fd, const DrawPlan& plan)
{
    try {
        JpegReader reader(fd);
        if (!reader.plainColours())
            return std::nullopt;
        OpenedPicture opened;
        opened.fullSize = reader.size();
        if (!withinPictureLimit(opened.fullSize))
            return opened;
        const std::optional<ScaledDraw> draw = plan ? plan(opened.fullSize) : std::nullopt;
        const int shrink = draw ? DecodeGeometry::jpegShrink(opened.fullSize, *draw) : 1;
        const QSize decoded = reader.decodedSize(shrink);
        const QRect region = draw ? DecodeGeometry::decodedRegion(decoded, opened.fullSize, *draw)
                                  : QRect(QPoint(), decoded);
        if (region.isEmpty()) {
            opened.picture = makePicture(DecodeGeometry::transparent(draw->size));
            return opened;
        }
        DecodedRows rows = reader.decode(shrink, region);
        const PictureCodec* codec = PictureModule::codec();
        if (!codec)
            return OpenedPicture{};
        QImage drawn = codec->drawDecoded(std::move(rows), decoded, opened.fullSize, draw);
        if (drawn.isNull())
            return OpenedPicture{};
        opened.picture = makePicture(std::move(drawn));
        return opened;
    } catch (const JpegReader::Error&) {
        return OpenedPicture{};
    } catch (const std::bad_alloc&) {
        return OpenedPicture{};
    }
}

} // namespace

const QImage& requirePicture(const Picture& picture)
{
    if (!picture || picture->isNull())
        throw MissingObject("a picture that could not be obtained was used");
    return *picture;
}

OpenedPicture openPicture(const FileHandle& handle, const DrawPlan& plan)
{
    if (handle.isEmpty())
        throw MissingObject("an unresolved file was opened as a picture");
    const Descriptor fd(handle.openForReading());
    if (fd.get() < 0)
        return {};
    char head[8];
    const ssize_t got = ::pread(fd.get(), head, sizeof head, 0);
    const std::optional<PictureFormat> format =
        got > 0 ? sniffPictureFormat(QByteArray(head, got)) : std::nullopt;
    if (format == PictureFormat::Jpeg) {
        if (std::optional<OpenedPicture> opened = openPlainJpeg(fd.get(), plan))
            return std::move(*opened);
    }
    const PictureCodec* codec = PictureModule::codec();
    if (!codec)
        return {};
    // ImageMagick is loaded only for the one kind of file that needs it.
    const PhotoshopDecoder* photoshop = nullptr;
    if (format == PictureFormat::Photoshop) {
        photoshop = PictureModule::photoshop();
        if (!photoshop) {
            OpenedPicture none;
            none.readerMissing = true;
            return none;
        }
    }
    return codec->open(fd.get(), plan, photoshop);
}

Picture openPicture(const FileHandle& file)
{
    return openPicture(file, DrawPlan()).picture;
}

Picture readPictureWithQt(const FileHandle& handle)
{
    if (handle.isEmpty())
        throw MissingObject("an unresolved file was opened as a picture");
    static std::once_flag limited;
    std::call_once(limited, limitQtReaders);
    QFile file;
    const int fd = handle.openForReading();
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    const std::optional<PictureFormat> format = sniffPictureFormat(file.peek(8));
    // Qt has no Photoshop reader. No system keeps its artwork in that format, so this loads the
    // module early only for a volume that does.
    if (format == PictureFormat::Photoshop)
        return openPicture(handle);
    if (format == PictureFormat::Jpeg && !jpegReachesItsEnd(file))
        return {};
    if (!file.seek(0))
        return {};
    QImageReader reader(&file);
    if (!format) {
        reader.setDecideFormatFromContent(true);
    } else {
        reader.setFormat(*format == PictureFormat::Jpeg ? "jpeg" : *format == PictureFormat::Png ? "png" : "tiff");
        reader.setAutoDetectImageFormat(false);
    }
    const QSize size = reader.size();
    if (!withinPictureLimit(size))
        return {};
    QImage image = reader.read();
    if (image.isNull() || image.size() != size)
        return {};
    return makePicture(std::move(image));
}

bool savePng(const QImage& image, const FileHandle& handle)
{
    const PictureCodec* codec = PictureModule::codec();
    if (!codec)
        return false;
    return writeWhole(handle, [codec, &image](int fd) { return codec->savePng(image, fd); });
}

bool saveJpeg(const QImage& image, const FileHandle& handle)
{
    return save(image, handle, "jpeg");
}
