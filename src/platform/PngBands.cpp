#include "PngBands.h"

#include "FileHandle.h"
#include "MissingObject.h"
#include "PictureFormat.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

namespace {

// libpng reports an error by a long jump; this owns what must be released on either path.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    ~Reader()
    {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

void quietWarning(png_structp, png_const_charp) {}

// libpng reports an error by a long jump back to its caller. Every call that may raise one is made
// from a function of its own that holds nothing but plain values, so a jump never passes over a
// destructor and never leaves a changed local of the reader's loop undefined.
bool readInfo(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    return true;
}

// Qt's reader gives RGB as RGB32 and RGBA as ARGB32: bytes blue, green, red, alpha here. Packed,
// the rows are the file's own bytes.
bool startRows(png_structp png, png_infop info, bool alpha, PngBands::Layout layout)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (layout == PngBands::Layout::Qt) {
        png_set_bgr(png);
        if (!alpha)
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    return true;
}

QImage::Format bandFormat(bool alpha, PngBands::Layout layout)
{
    if (layout == PngBands::Layout::Packed)
        return alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    return alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

bool readRow(png_structp png, png_bytep row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, row, nullptr);
    return true;
}

bool readEnd(png_structp png)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_end(png, nullptr);
    return true;
}

} // namespace

namespace PngBands {

namespace {

// Reads from fd, which it takes over and closes.
Result readOwn(int fd, int bandRows, int margin, const Begin& begin, const Draw& draw, Layout layout)
{
    Reader reader;
    reader.file = ::fdopen(fd, "rb");
    if (!reader.file) {
        ::close(fd);
        return Result::Failed;
    }
    png_byte signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, reader.file) != sizeof signature
        || png_sig_cmp(signature, 0, sizeof signature) != 0)
        return Result::NotPlain;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    if (!reader.png)
        return Result::Failed;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return Result::Failed;
    // Ancillary chunks are never allowed to grow without end, whatever the file says.
    png_set_chunk_cache_max(reader.png, 128);
    png_set_chunk_malloc_max(reader.png, 8 * 1024 * 1024);
    png_init_io(reader.png, reader.file);
    png_set_sig_bytes(reader.png, sizeof signature);
    if (!readInfo(reader.png, reader.info))
        return Result::Failed;
    png_uint_32 width32 = 0, height32 = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(reader.png, reader.info, &width32, &height32, &depth, &colour, &interlace, nullptr, nullptr);
    const bool plain = depth == 8 && interlace == PNG_INTERLACE_NONE
                       && (colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_RGB_ALPHA)
                       && !png_get_valid(reader.png, reader.info, PNG_INFO_tRNS);
    if (!plain)
        return Result::NotPlain;
    const QSize size(int(qMin<png_uint_32>(width32, INT_MAX)), int(qMin<png_uint_32>(height32, INT_MAX)));
    const bool alpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    if (!withinPictureLimit(size) || !begin(size, alpha))
        return Result::Failed;
    if (!startRows(reader.png, reader.info, alpha, layout))
        return Result::Failed;
    const QImage::Format format = bandFormat(alpha, layout);
    const int height = size.height();
    QImage band(size.width(), qMin(height, bandRows + 2 * margin), format);
    if (band.isNull())
        return Result::Failed;
    // The band holds rows first … first + filled - 1; each turn keeps the last rows as the next
    // band's margin above and reads on below them.
    int first = 0;
    int filled = 0;
    for (int top = 0; top < height;) {
        const int count = qMin(bandRows, height - top);
        const int wanted = qMin(height, top + count + margin) - first;
        for (; filled < wanted; ++filled) {
            if (!readRow(reader.png, band.scanLine(filled)))
                return Result::Failed;
        }
        draw(Band{band.height() == filled ? band : band.copy(0, 0, band.width(), filled), first, top, count});
        top += count;
        if (top >= height)
            break;
        const int nextFirst = qMax(0, top - margin);
        const int kept = first + filled - nextFirst;
        for (int row = 0; row < kept; ++row)
            std::memcpy(band.scanLine(row), band.constScanLine(filled - kept + row), size_t(band.bytesPerLine()));
        first = nextFirst;
        filled = kept;
    }
    // A file cut off after its last row, or with a wrong checksum there, is refused as Qt's
    // reader refuses it.
    return readEnd(reader.png) ? Result::Read : Result::Failed;
}

} // namespace

Result read(const FileHandle& handle, int bandRows, int margin, const Begin& begin, const Draw& draw, Layout layout)
{
    if (handle.isEmpty())
        throw MissingObject("an unresolved file was opened as a picture");
    const int fd = handle.openForReading();
    if (fd < 0)
        return Result::Failed;
    return readOwn(fd, bandRows, margin, begin, draw, layout);
}

Result read(int fd, int bandRows, int margin, const Begin& begin, const Draw& draw, Layout layout)
{
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return Result::Failed;
    // The copy shares the file's position: the file is read from its start, wherever that was.
    if (::lseek(own, 0, SEEK_SET) != 0) {
        ::close(own);
        return Result::Failed;
    }
    return readOwn(own, bandRows, margin, begin, draw, layout);
}

} // namespace PngBands
