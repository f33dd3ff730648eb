#include "Picture.h"

#include "DecodeGeometry.h"
#include "FileHandle.h"
#include "JpegReader.h"
#include "MissingObject.h"
#include "PictureCodec.h"
#include "PictureModule.h"
#include "PngBands.h"

#include <QBuffer>
#include <QFile>
#include <cerrno>
#include <QImageReader>
#include <QImageWriter>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <mutex>
#include <thread>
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
    std::string name = kUnfinishedCopyPrefix;
    name += "XXXXXX";
    std::string temporary = (target.parent_path() / name).native();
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

// Draws rows on a thread of its own while the caller decodes them: the module scales each strip
// as soon as its rows are in, so the drawing of a big photo goes on beside its decode instead of
// after it. A picture dropped while the module loads is decoded meanwhile: the drawer's thread is
// made only once the load has ended, since a thread made during it would hold up the decode until
// then. The rows must outlive it.
class DrawAlongside {
public:
    DrawAlongside(const DecodedRows& rows, QSize decoded, QSize fullSize, const std::optional<ScaledDraw>& draw)
        : m_progress(rows.progress)
    {
        auto drawn = std::make_shared<std::promise<QImage>>();
        m_drawn = drawn->get_future();
        auto drawing = [drawn, &rows, decoded, fullSize, draw] {
            try {
                const PictureCodec* codec = PictureModule::codec();
                drawn->set_value(codec ? codec->drawDecoded(rows, decoded, fullSize, draw) : QImage());
            } catch (...) {
                drawn->set_exception(std::current_exception());
            }
        };
        PictureModule::whenLoaded([drawing, drawn] {
            try {
                std::thread(drawing).detach();
            } catch (...) {
                // Without a thread for the drawer nothing is drawn, as without the module.
                drawn->set_value(QImage());
            }
        });
    }
    // A drawer whose rows will not all come is told so, and is waited for: it reads the rows.
    ~DrawAlongside()
    {
        if (m_drawn.valid()) {
            m_progress->fail();
            m_drawn.wait();
        }
    }
    DrawAlongside(const DrawAlongside&) = delete;
    DrawAlongside& operator=(const DrawAlongside&) = delete;

    // Once the decode has ended: the drawing, null when the module is missing or could not draw.
    QImage result() { return m_drawn.get(); }

private:
    std::shared_ptr<RowProgress> m_progress;
    std::future<QImage> m_drawn;
};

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
        DecodedRows rows = reader.rowsFor(shrink, region);
        DrawAlongside drawing(rows, decoded, opened.fullSize, draw);
        reader.decodeInto(rows);
        QImage drawn = drawing.result();
        if (drawn.isNull())
            return OpenedPicture{};
        opened.picture = makePicture(std::move(drawn));
        return opened;
    } catch (const JpegReader::Error&) {
        return OpenedPicture{};
    } catch (const std::bad_alloc&) {
        return OpenedPicture{};
    } catch (const std::system_error&) {
        // No thread for the drawer.
        return OpenedPicture{};
    }
}

// The most a PNG decoded here may take in memory; a larger one is left to the module's reader,
// which streams its rows. A screenful, and a photo of 16 megapixels with alpha, fit.
constexpr size_t kMaxPngDecodedHere = size_t(64) * 1024 * 1024;

// A plain PNG (8-bit RGB or RGBA, not interlaced, the art files' own kind) decoded here, as a
// plain JPEG is, and drawn by the module beside the decode. None when it is of another kind, or
// too large, and left to the module's reader: the pixels are the same either way.
std::optional<OpenedPicture> openPlainPng(int fd, const DrawPlan& plan)
{
    OpenedPicture opened;
    std::optional<ScaledDraw> draw;
    QRect region;
    DecodedRows rows;
    std::optional<DrawAlongside> drawing;
    bool begun = false;
    bool leftToModule = false;
    const auto begin = [&](QSize full, bool alpha) {
        begun = true;
        opened.fullSize = full;
        draw = plan ? plan(full) : std::nullopt;
        region = draw ? DecodeGeometry::decodedRegion(full, full, *draw) : QRect(QPoint(), full);
        if (region.isEmpty())
            return false;
        rows.bands = alpha ? 4 : 3;
        rows.size = region.size();
        if (rows.bytes() > kMaxPngDecodedHere) {
            leftToModule = true;
            return false;
        }
        if (!rows.allocate()) {
            leftToModule = true;
            return false;
        }
        drawing.emplace(rows, full, full, draw);
        return true;
    };
    const auto keep = [&](const PngBands::Band& band) {
        const int from = std::max(band.top, region.top());
        const int to = std::min(band.top + band.count, region.bottom() + 1);
        const size_t bytes = size_t(region.width()) * size_t(rows.bands);
        for (int y = from; y < to; ++y)
            std::memcpy(rows.row(y - region.top()),
                        band.rows.constScanLine(y - band.first) + size_t(region.left()) * size_t(rows.bands), bytes);
        if (to > from)
            rows.progress->advance(to - region.top());
    };
    try {
        switch (PngBands::read(fd, 32, 0, begin, keep, PngBands::Layout::Packed)) {
        case PngBands::Result::NotPlain:
            return std::nullopt;
        case PngBands::Result::Failed:
            // Refused before its rows (a damaged header, or too many pixels): the module's reader
            // says so in its own way, as it does for every other kind of file.
            if (!begun || leftToModule)
                return std::nullopt;
            if (region.isEmpty() && draw) {
                opened.picture = makePicture(DecodeGeometry::transparent(draw->size));
                return opened;
            }
            return OpenedPicture{};
        case PngBands::Result::Read:
            break;
        }
        QImage drawn = drawing->result();
        if (drawn.isNull())
            return OpenedPicture{};
        opened.picture = makePicture(std::move(drawn));
        return opened;
    } catch (const std::bad_alloc&) {
        return OpenedPicture{};
    } catch (const std::system_error&) {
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
    if (format == PictureFormat::Jpeg || format == PictureFormat::Png) {
        std::optional<OpenedPicture> opened =
            format == PictureFormat::Jpeg ? openPlainJpeg(fd.get(), plan) : openPlainPng(fd.get(), plan);
        if (opened)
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

QByteArray encodeJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "jpeg").write(image))
        return {};
    return bytes;
}

bool saveEncoded(const QByteArray& encoded, const FileHandle& handle)
{
    if (encoded.isEmpty()) {
        errno = 0;
        return false;
    }
    return writeWhole(handle, [&encoded](int fd) { return writeAll(fd, encoded.constData(), size_t(encoded.size())); });
}

bool saveJpeg(const QImage& image, const FileHandle& handle)
{
    return saveEncoded(encodeJpeg(image), handle);
}
