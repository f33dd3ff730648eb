#include "VipsPictureCodec.h"

#include "platform/DecodeGeometry.h"
#include "platform/PhotoshopDecoder.h"
#include "platform/PictureMemory.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
// GLib, under libvips, names a struct member "signals", which Qt defines as a keyword.
#undef signals
#include <vips/vips8>

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <mutex>
#include <unistd.h>

using namespace DecodeGeometry;

namespace {

// Photoshop files are read whole into memory by their reader, so their size is bounded too:
// 256 megapixels of 16-bit CMYK with alpha fit well within it.
constexpr qint64 kMaxPhotoshopBytes = qint64(3) * 1024 * 1024 * 1024;

void initialiseLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        limitQtReaders();
        VIPS_INIT("sceneva");
        // Nothing is cached between reads: a file dropped again must be read again, and a
        // cached result would keep big pictures in memory.
        vips_cache_set_max(0);
        // A refused file is reported by the caller's message; the library's own warnings about
        // it would be a log the program does not keep.
        g_log_set_handler("VIPS", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                          [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

QByteArray readAt(int fd, qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

// zlib's fastest level with libpng's adaptive row filters. On a screen-sized photograph this writes
// a file a third to a half smaller than libvips's default (level 6, no filters), in 55-80% of the
// time. Only flat synthetic pictures take longer, and they are quick anyway.
vips::VOption* pngOptions()
{
    return vips::VImage::option()->set("compression", 1)->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL);
}

// A vips image in sRGB with 8 bits a band, three bands or four with alpha.
vips::VImage toSrgb(vips::VImage image)
{
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.bands() > 4)
        image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    // Whatever the file claimed, the pixels handed on have three or four bands.
    if (image.bands() != 3 && image.bands() != 4)
        throw vips::VError("a picture without red, green and blue");
    return image;
}

QImage toQImage(const vips::VImage& image)
{
    if ((image.bands() != 3 && image.bands() != 4) || image.format() != VIPS_FORMAT_UCHAR)
        throw vips::VError("pixels in an unexpected layout");
    const int width = image.width();
    const int height = image.height();
    const bool alpha = image.bands() == 4;
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // Qt's 32-bit pixels are the bytes blue, green, red and alpha here. Laid out so by the
        // library while it computes, on its threads, the pixels become the picture as they are,
        // without a conversion of every pixel after it.
        std::vector<vips::VImage> bands{image.extract_band(2), image.extract_band(1), image.extract_band(0)};
        if (alpha)
            bands.push_back(image.extract_band(3));
        vips::VImage ordered = vips::VImage::bandjoin(bands);
        if (!alpha)
            ordered = ordered.bandjoin_const(std::vector<double>{255.0});
        // Written straight into memory laid out for a large picture, which the picture then owns.
        if (ordered.bands() != 4 || ordered.format() != VIPS_FORMAT_UCHAR || ordered.width() != width
            || ordered.height() != height)
            throw vips::VError("pixels in an unexpected layout");
        const size_t bytes = size_t(width) * size_t(height) * 4;
        void* data = allocatePictureMemory(bytes);
        if (!data)
            throw std::bad_alloc();
        VipsImage* target = vips_image_new_from_memory(data, bytes, width, height, 4, VIPS_FORMAT_UCHAR);
        const bool written = target && vips_image_write(ordered.get_image(), target) == 0;
        if (target)
            g_object_unref(target);
        if (!written) {
            std::free(data);
            throw vips::VError();
        }
        return QImage(static_cast<uchar*>(data), width, height, qsizetype(width) * 4, format, std::free, data);
    } else {
        size_t length = 0;
        void* data = image.write_to_memory(&length);
        QImage wrapped(static_cast<const uchar*>(data), width, height, width * image.bands(),
                       alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        QImage result = wrapped.convertToFormat(format);
        g_free(data);
        return result;
    }
}

// A region that is scaled down by at most half a side is decoded into memory first, by the one
// thread the reader allows (see loadFrom), so that a row the reader fails on ends the read there;
// the scaling after it may then use all of the library's threads, since no reader stands behind it
// any more. That memory is at most four times the result's. A region reduced further streams
// through one thread: there the decoding is the work, and the whole region could be large.
vips::VImage decodedForScaling(const vips::VImage& region, QSize drawn)
{
    if (qint64(region.width()) * region.height() > qint64(4) * drawn.width() * drawn.height())
        return region;
    vips::VImage decoded = region.copy_memory();
    decoded.remove(VIPS_META_CONCURRENCY);
    return decoded;
}

// Draws region, the part decodedRegion chose of a picture decoded at decoded size, as the plan
// says.
QImage drawRegion(vips::VImage region, QSize decoded, QSize fullSize, const ScaledDraw& draw)
{
    vips::VImage image = toSrgb(region);
    const double sx = double(decoded.width()) / fullSize.width();
    const double sy = double(decoded.height()) / fullSize.height();
    const double hscale = double(draw.size.width()) / (draw.source.width() * sx);
    const double vscale = double(draw.size.height()) / (draw.source.height() * sy);
    const bool alpha = image.bands() == 4;
    if (alpha)
        image = image.premultiply();
    if (hscale != 1.0 || vscale != 1.0)
        image = image.resize(hscale, vips::VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LANCZOS3));
    if (alpha)
        image = image.unpremultiply();
    const QRect covered = draw.source.intersected(QRect(QPoint(), fullSize));
    const int dx = int(std::lround((covered.x() - draw.source.x()) * double(draw.size.width()) / draw.source.width()));
    const int dy = int(std::lround((covered.y() - draw.source.y()) * double(draw.size.height()) / draw.source.height()));
    const bool fills = dx == 0 && dy == 0 && image.width() >= draw.size.width() && image.height() >= draw.size.height();
    if (!fills && !alpha)
        image = image.bandjoin_const({255});
    image = image.embed(dx, dy, draw.size.width(), draw.size.height(),
                        vips::VImage::option()->set("extend", VIPS_EXTEND_BACKGROUND)->set("background", std::vector<double>{0}));
    return toQImage(image.cast(VIPS_FORMAT_UCHAR));
}

// The whole picture, decoded at some size, drawn as the plan says.
QImage drawPlanned(vips::VImage image, QSize fullSize, const ScaledDraw& draw)
{
    image = toSrgb(image);
    const QSize decoded(image.width(), image.height());
    const QRect region = decodedRegion(decoded, fullSize, draw);
    if (region.isEmpty())
        return transparent(draw.size);
    return drawRegion(decodedForScaling(image.extract_area(region.x(), region.y(), region.width(), region.height()),
                                        draw.size),
                      decoded, fullSize, draw);
}

// The rows of a decode that runs outside the module, read where they are as they arrive: the
// region handed on points into the decoded rows themselves, once they are in, without a copy.
int generateArrivingRows(VipsRegion* out, void* sequence, void*, void* b, gboolean*)
{
    auto* rowsInMemory = static_cast<VipsRegion*>(sequence);
    const auto* rows = static_cast<const DecodedRows*>(b);
    const VipsRect& wanted = out->valid;
    if (!rows->progress->waitFor(wanted.top + wanted.height)) {
        vips_error("sceneva", "%s", "the picture could not be decoded");
        return -1;
    }
    // A copy: pointing out at the rows resets out's own valid area, which wanted refers to.
    VipsRect area = wanted;
    if (vips_region_prepare(rowsInMemory, &area) != 0
        || vips_region_region(out, rowsInMemory, &area, area.left, area.top) != 0)
        return -1;
    return 0;
}

// A picture made of rows that are still being decoded: whatever is drawn from it is computed on
// the library's threads as the rows come, a strip waiting only for its own rows, so the drawing
// goes on beside the decode instead of after it. Unlike a reader's picture, it may be read from
// several threads at once: its rows are in memory.
vips::VImage arrivingRows(const DecodedRows& rows)
{
    if ((rows.bands != 1 && rows.bands != 3 && rows.bands != 4) || rows.size.isEmpty() || !rows.pixels)
        throw vips::VError("rows in an unexpected layout");
    VipsImage* memory = vips_image_new_from_memory(rows.pixels.get(), rows.bytes(), rows.size.width(),
                                                   rows.size.height(), rows.bands, VIPS_FORMAT_UCHAR);
    if (!memory)
        throw vips::VError();
    VipsImage* image = vips_image_new();
    // The rows in memory go with the picture drawn from them.
    vips_object_local(image, memory);
    vips_image_init_fields(image, rows.size.width(), rows.size.height(), rows.bands, VIPS_FORMAT_UCHAR,
                           VIPS_CODING_NONE, rows.bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB,
                           1.0, 1.0);
    if (vips_image_pipelinev(image, VIPS_DEMAND_STYLE_THINSTRIP, nullptr) != 0
        || vips_image_generate(image, vips_start_one, generateArrivingRows, vips_stop_one, memory,
                               const_cast<DecodedRows*>(&rows))
               != 0) {
        g_object_unref(image);
        throw vips::VError();
    }
    vips::VImage arriving(image);
    // The rows come top to bottom, as a reader's do. Marked so, a large reduction keeps the rows it
    // has just reduced instead of reducing them again for each filter tap below it: a screenful
    // of PNG is drawn in three quarters of the time.
    arriving.set(VIPS_META_SEQUENTIAL, 1);
    return arriving;
}

vips::VImage loadFrom(int fd, int shrink)
{
    ::lseek(fd, 0, SEEK_SET);
    vips::VSource source = vips::VSource::new_from_descriptor(fd);
    vips::VOption* options = vips::VImage::option()
                                 ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                 // A cut-off download is refused; damage that libraries only
                                 // warn about (stray bytes after a JPEG's end) is not.
                                 ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
    if (shrink > 1)
        options->set("shrink", shrink);
    vips::VImage image = vips::VImage::new_from_source(source, "", options);
    // One thread computes every picture made from this one. With several, libvips 8.14 can lose
    // the error of rows its reader failed on (a PNG whose IDAT checksum is wrong shows it): the
    // read then succeeds, and those rows hold whatever was in memory, different on every read.
    // With one, the first row that fails ends the read. The readers decode sequentially anyway.
    image.set(VIPS_META_CONCURRENCY, 1);
    return image;
}

OpenedPicture openWithVips(int fd, PictureFormat format, const DrawPlan& plan)
{
    OpenedPicture opened;
    vips::VImage image = loadFrom(fd, 1);
    opened.fullSize = QSize(image.width(), image.height());
    if (!withinPictureLimit(opened.fullSize))
        return opened;
    const std::optional<ScaledDraw> draw = plan ? plan(opened.fullSize) : std::nullopt;
    if (!draw) {
        opened.picture = makePicture(toQImage(toSrgb(image)));
        return opened;
    }
    const int shrink = format == PictureFormat::Jpeg ? jpegShrink(opened.fullSize, *draw) : 1;
    if (shrink > 1)
        image = loadFrom(fd, shrink);
    opened.picture = makePicture(drawPlanned(image, opened.fullSize, *draw));
    return opened;
}

// The pixels as 8-bit sRGB bands, three or four with alpha, in rows without padding: a Qt
// picture pads each row to whole 32-bit words, which vips cannot take.
vips::VImage fromQImage(const QImage& image, QByteArray& keeper)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage converted = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const qsizetype row = qsizetype(converted.width()) * (alpha ? 4 : 3);
    keeper = QByteArray(row * converted.height(), Qt::Uninitialized);
    for (int y = 0; y < converted.height(); ++y)
        std::memcpy(keeper.data() + y * row, converted.constScanLine(y), size_t(row));
    vips::VImage wrapped = vips::VImage::new_from_memory(keeper.data(), size_t(keeper.size()), converted.width(),
                                                         converted.height(), alpha ? 4 : 3, VIPS_FORMAT_UCHAR);
    return wrapped.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// TIFF comes through Qt's reader: its pictures are logos, small and never worth a reduced
// decode, and Qt keeps their associated alpha exactly as the rest of the window draws it.
// Formats without a signature listed here (BMP, GIF, ...) are left to Qt to recognise, which
// asks every image plug-in; an empty format asks for that.
OpenedPicture openWithQt(int fd, const QByteArray& format, const DrawPlan& plan)
{
    OpenedPicture opened;
    QFile file;
    const int own = ::dup(fd);
    if (own < 0 || !file.open(own, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (own >= 0)
            ::close(own);
        return opened;
    }
    QImageReader reader(&file);
    if (format.isEmpty()) {
        reader.setDecideFormatFromContent(true);
    } else {
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
    }
    opened.fullSize = reader.size();
    if (!withinPictureLimit(opened.fullSize))
        return opened;
    QImage image = reader.read();
    if (image.isNull() || image.size() != opened.fullSize)
        return {};
    const std::optional<ScaledDraw> draw = plan ? plan(opened.fullSize) : std::nullopt;
    if (!draw) {
        opened.picture = makePicture(std::move(image));
        return opened;
    }
    QByteArray keeper;
    opened.picture = makePicture(drawPlanned(fromQImage(image, keeper), opened.fullSize, *draw));
    return opened;
}

// Photoshop header, big-endian, before any allocation:
//   0  4  signature "8BPS"
//   4  2  version: 1, or 2 for the large document format
//   6  6  reserved
//  12  2  channels
//  14  4  height
//  18  4  width
//  22  2  bits per channel
//  24  2  colour mode
constexpr int kPhotoshopHeaderSize = 26;
enum PhotoshopMode : quint16 { Grayscale = 1, Rgb = 3, Cmyk = 4 };

struct PhotoshopHeader {
    QSize size;
    quint16 depth = 0;
    quint16 mode = 0;
};

std::optional<PhotoshopHeader> readPhotoshopHeader(int fd)
{
    const QByteArray head = readAt(fd, 0, kPhotoshopHeaderSize);
    if (head.size() < kPhotoshopHeaderSize)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    const quint16 version = qFromBigEndian<quint16>(bytes + 4);
    if (version != 1 && version != 2)
        return std::nullopt;
    const quint32 height = qFromBigEndian<quint32>(bytes + 14);
    const quint32 width = qFromBigEndian<quint32>(bytes + 18);
    if (width > quint32(kMaxPictureSide) || height > quint32(kMaxPictureSide))
        return std::nullopt;
    return PhotoshopHeader{QSize(int(width), int(height)), qFromBigEndian<quint16>(bytes + 22),
                           qFromBigEndian<quint16>(bytes + 24)};
}

// Only the modes and depths whose colours are known to come out right are accepted; a picture
// shown in wrong colours would be installed in wrong colours.
bool supportedPhotoshop(const PhotoshopHeader& header)
{
    const bool mode = header.mode == Grayscale || header.mode == Rgb || header.mode == Cmyk;
    return mode && (header.depth == 8 || header.depth == 16);
}

OpenedPicture openPhotoshop(int fd, const DrawPlan& plan, const PhotoshopDecoder* photoshop)
{
    OpenedPicture opened;
    const std::optional<PhotoshopHeader> header = readPhotoshopHeader(fd);
    if (!photoshop || !header || !supportedPhotoshop(*header) || !withinPictureLimit(header->size))
        return opened;
    opened.fullSize = header->size;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size > kMaxPhotoshopBytes)
        return opened;
    const QByteArray data = readAt(fd, 0, info.st_size);
    if (data.size() != info.st_size)
        return opened;
    const int width = header->size.width();
    const int height = header->size.height();
    QByteArray pixels(qsizetype(width) * height * 4, Qt::Uninitialized);
    if (!photoshop->decode(data.constData(), size_t(data.size()), width, height,
                           reinterpret_cast<unsigned char*>(pixels.data())))
        return {};
    vips::VImage decoded = vips::VImage::new_from_memory(pixels.data(), size_t(pixels.size()), width, height, 4,
                                                         VIPS_FORMAT_UCHAR);
    // Only pictures with a transparent pixel keep their alpha band.
    if (decoded.extract_band(3).min() >= 255)
        decoded = decoded.extract_band(0, vips::VImage::option()->set("n", 3));
    decoded = decoded.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const std::optional<ScaledDraw> draw = plan ? plan(opened.fullSize) : std::nullopt;
    opened.picture = makePicture(draw ? drawPlanned(decoded, opened.fullSize, *draw) : toQImage(decoded));
    return opened;
}

} // namespace

void VipsPictureCodec::initialise() const
{
    initialiseLibraries();
}

void VipsPictureCodec::warmUp() const
{
    // A drop's path: rows decoded outside the module, drawn smaller as they arrive.
    DecodedRows rows;
    rows.size = QSize(16, 16);
    rows.bands = 3;
    rows.pixels.reset(std::calloc(rows.bytes(), 1));
    if (rows.pixels) {
        rows.progress->advance(rows.size.height());
        drawDecoded(rows, rows.size, rows.size, ScaledDraw{QRect(0, 0, 16, 16), QSize(5, 5)});
    }
    try {
        // Through libvips's PNG writer and reader and its scaling: the program decodes plain JPEGs
        // and PNGs itself, and the rest come here.
        const vips::VImage tiny = vips::VImage::black(16, 16, vips::VImage::option()->set("bands", 3));
        QByteArray keeper;
        VipsBlob* png = fromQImage(toQImage(tiny.cast(VIPS_FORMAT_UCHAR)), keeper).pngsave_buffer(pngOptions());
        const vips::VImage decoded = vips::VImage::pngload_buffer(png);
        const vips::VImage smaller = decoded.resize(0.5, vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        toQImage(smaller.cast(VIPS_FORMAT_UCHAR));
        vips_area_unref(VIPS_AREA(png));
    } catch (const vips::VError&) {
        // Only the first drop is slower then.
    } catch (const std::bad_alloc&) {
        // The same: only the first drop is slower.
    }
}

QImage VipsPictureCodec::drawDecoded(const DecodedRows& rows, QSize decoded, QSize fullSize,
                                     const std::optional<ScaledDraw>& draw) const
{
    initialiseLibraries();
    try {
        const vips::VImage image = arrivingRows(rows);
        if (!draw)
            return toQImage(toSrgb(image));
        return drawRegion(image, decoded, fullSize, *draw);
    } catch (const vips::VError&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

OpenedPicture VipsPictureCodec::open(int fd, const DrawPlan& plan, const PhotoshopDecoder* photoshop) const
{
    initialiseLibraries();
    const std::optional<PictureFormat> format = sniffPictureFormat(readAt(fd, 0, 8));
    try {
        if (!format)
            return openWithQt(fd, {}, plan);
        if (*format == PictureFormat::Photoshop)
            return openPhotoshop(fd, plan, photoshop);
        if (*format == PictureFormat::Tiff)
            return openWithQt(fd, "tiff", plan);
        return openWithVips(fd, *format, plan);
    } catch (const vips::VError&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// PNG through libvips: several times faster than Qt's writer on a screen-sized picture, and
// lossless like it.
bool VipsPictureCodec::savePng(const QImage& image, int fd) const
{
    initialiseLibraries();
    try {
        QByteArray keeper;
        vips::VTarget target = vips::VTarget::new_to_descriptor(fd);
        fromQImage(image, keeper).pngsave_target(target, pngOptions());
        return true;
    } catch (const vips::VError&) {
        return false;
    }
}
