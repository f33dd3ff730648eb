#include "JpegReader.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <jerror.h>

namespace {

// Large enough that libjpeg-turbo's fast Huffman decoder, which wants up to 5 KB at hand, runs
// for all but a sliver of each block.
constexpr size_t kBlockBytes = 256 * 1024;
constexpr int kRowsAnnounced = 16;

// libjpeg reports errors through a callback that must not return; it jumps back into the one
// frame that called libjpeg. Those frames (below) hold nothing that needs destroying.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpOnError(j_common_ptr info)
{
    auto* error = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings (corrupt data that libjpeg reads past) are not reported: the program keeps no log,
// and such files are read as far as they go, as libvips reads them.
void ignoreMessage(j_common_ptr, int) {}

struct FileSource {
    jpeg_source_mgr pub;
    int fd;
    off_t offset; // of the next byte to read; pread leaves the descriptor's own position alone
    JOCTET* block;
};

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillBlock(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<FileSource*>(info->src);
    ssize_t got;
    do {
        got = ::pread(source->fd, source->block, kBlockBytes, source->offset);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        // libjpeg's own sources make up an end marker here and only warn; a cut-off file must
        // be refused instead.
        info->err->msg_code = got == 0 ? JERR_INPUT_EOF : JERR_FILE_READ;
        (*info->err->error_exit)(reinterpret_cast<j_common_ptr>(info));
    }
    source->offset += got;
    source->pub.next_input_byte = source->block;
    source->pub.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipBytes(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<FileSource*>(info->src);
    if (size_t(count) <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += count;
        source->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    // Past what is buffered: the next fill starts beyond it, and finds the end if it is past that.
    source->offset += off_t(size_t(count) - source->pub.bytes_in_buffer);
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
}

} // namespace

struct JpegReader::State {
    jpeg_decompress_struct info{};
    ErrorManager error{};
    FileSource source{};
    std::unique_ptr<JOCTET[]> block = std::make_unique_for_overwrite<JOCTET[]>(kBlockBytes);
    bool decoded = false;
    // What rowsFor allocated rows for, and decodeInto fills.
    int shrink = 0;
    QRect region;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State()
    {
        // libjpeg sets its memory manager last when it creates the object, so this tells
        // whether there is anything to destroy.
        if (info.mem)
            jpeg_destroy_decompress(&info);
    }

    [[noreturn]] void fail() const { throw Error(std::string("JPEG: ") + error.message); }
};

namespace {

// Each libjpeg call that may fail, in a frame of its own holding nothing to destroy. False when
// libjpeg gave an error.
bool create(jpeg_decompress_struct& info, ErrorManager& error)
{
    info.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = jumpOnError;
    error.pub.emit_message = ignoreMessage;
    if (setjmp(error.jump))
        return false;
    jpeg_create_decompress(&info);
    return true;
}

bool readHeader(jpeg_decompress_struct& info, ErrorManager& error)
{
    if (setjmp(error.jump))
        return false;
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
        return true;
    std::snprintf(error.message, sizeof error.message, "tables but no picture");
    return false;
}

bool outputSize(jpeg_decompress_struct& info, ErrorManager& error, int shrink)
{
    if (setjmp(error.jump))
        return false;
    info.scale_num = 1;
    info.scale_denom = unsigned(shrink);
    jpeg_calc_output_dimensions(&info);
    return true;
}

// Decodes every row, so that a cut below the region is found too, and keeps the region's part
// of its rows in out: bands bytes a pixel, rows packed. row holds one whole decoded row.
bool decodeRows(jpeg_decompress_struct& info, ErrorManager& error, int shrink, QRect region, int bands, JSAMPLE* row,
                unsigned char* out, RowProgress& progress)
{
    if (setjmp(error.jump))
        return false;
    info.scale_num = 1;
    info.scale_denom = unsigned(shrink);
    info.out_color_space = bands == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    // Rows above the region are skipped: libjpeg still reads their data, so a cut or damage
    // there is found, but spends no work on their pixels.
    const auto above = JDIMENSION(region.top());
    if (above > 0 && jpeg_skip_scanlines(&info, above) != above) {
        std::snprintf(error.message, sizeof error.message, "rows above %d could not be read", region.top());
        return false;
    }
    const size_t kept = size_t(region.width()) * bands;
    // A region as wide as the decoded rows is decoded straight into its place.
    const bool inPlace = region.left() == 0 && JDIMENSION(region.width()) == info.output_width;
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        const bool inside = y >= region.top() && y <= region.bottom();
        JSAMPROW rows[] = {inside && inPlace ? out + size_t(y - region.top()) * kept : row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) {
            std::snprintf(error.message, sizeof error.message, "row %d could not be read", y);
            return false;
        }
        if (inside) {
            if (!inPlace)
                std::memcpy(out + size_t(y - region.top()) * kept, row + size_t(region.left()) * bands, kept);
            const int done = y - region.top() + 1;
            // In batches: a drawer waiting for the rows needs them a strip at a time anyway.
            if (done % kRowsAnnounced == 0 || y == region.bottom())
                progress.advance(done);
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

JpegReader::JpegReader(int fd)
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    if (!create(s.info, s.error))
        s.fail();
    s.source.pub.init_source = startSource;
    s.source.pub.fill_input_buffer = fillBlock;
    s.source.pub.skip_input_data = skipBytes;
    s.source.pub.resync_to_restart = jpeg_resync_to_restart;
    s.source.pub.term_source = endSource;
    s.source.fd = fd;
    s.source.block = s.block.get();
    s.info.src = &s.source.pub;
    if (!readHeader(s.info, s.error))
        s.fail();
}

JpegReader::~JpegReader() = default;

QSize JpegReader::size() const
{
    return QSize(int(m_state->info.image_width), int(m_state->info.image_height));
}

bool JpegReader::plainColours() const
{
    const J_COLOR_SPACE space = m_state->info.jpeg_color_space;
    const int components = m_state->info.num_components;
    return ((space == JCS_YCbCr || space == JCS_RGB) && components == 3)
        || (space == JCS_GRAYSCALE && components == 1);
}

QSize JpegReader::decodedSize(int shrink) const
{
    if (!outputSize(m_state->info, m_state->error, shrink))
        m_state->fail();
    // libjpeg rounds up, keeping a last column and row for the partial blocks at the edges;
    // libvips drops them, and the program's pictures have always been drawn without them.
    const QSize whole = size();
    return QSize(std::max(1, std::min(int(m_state->info.output_width), whole.width() / shrink)),
                 std::max(1, std::min(int(m_state->info.output_height), whole.height() / shrink)));
}

DecodedRows JpegReader::rowsFor(int shrink, QRect region)
{
    State& s = *m_state;
    if (!plainColours())
        throw Error("JPEG: not decoded here");
    const QSize decoded = decodedSize(shrink);
    if (!QRect(QPoint(), decoded).contains(region) || region.isEmpty())
        throw Error("JPEG: a region outside the picture");
    DecodedRows rows;
    rows.bands = s.info.jpeg_color_space == JCS_GRAYSCALE ? 1 : 3;
    rows.size = region.size();
    if (!rows.allocate())
        throw std::bad_alloc();
    s.shrink = shrink;
    s.region = region;
    return rows;
}

void JpegReader::decodeInto(DecodedRows& rows)
{
    State& s = *m_state;
    if (s.decoded || s.shrink == 0 || rows.size != s.region.size() || !rows.pixels)
        throw Error("JPEG: not decoded here");
    s.decoded = true;
    std::unique_ptr<JSAMPLE[]> row(new (std::nothrow) JSAMPLE[size_t(s.info.output_width) * rows.bands]);
    if (!row)
        throw std::bad_alloc();
    if (!decodeRows(s.info, s.error, s.shrink, s.region, rows.bands, row.get(), rows.row(0), *rows.progress))
        s.fail();
}

DecodedRows JpegReader::decode(int shrink, QRect region)
{
    DecodedRows rows = rowsFor(shrink, region);
    decodeInto(rows);
    return rows;
}
