#pragma once

#include "DecodedRows.h"

#include <QRect>
#include <QSize>
#include <memory>
#include <stdexcept>

// Reads a JPEG through libjpeg directly, fed from the file in large blocks. libvips's own reader
// feeds it 4 KB at a time, and libjpeg-turbo takes its fast Huffman decoder only while a few KB
// are buffered, so most of a photo was decoded the slow way: this is about a tenth faster on the
// same pixels. It needs no picture module, so a JPEG dropped while the module still loads is
// decoded meanwhile. Only pictures in YCbCr, RGB or grey are read here; the caller leaves the
// others (CMYK, YCCK) to libvips, which converts their colours.
//
// Like the rest of the program's readers, a file that ends before its picture does is refused,
// while damage libjpeg only warns about is read as far as it goes. Errors throw Error.
class JpegReader {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Reads the header; throws when it is not a JPEG header libjpeg can read.
    explicit JpegReader(int fd);
    ~JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    QSize size() const;
    // Whether its colours come out right here: YCbCr, RGB or grey.
    bool plainColours() const;
    // The size libjpeg decodes to when it reduces by shrink (1, 2, 4 or 8) as it decodes.
    QSize decodedSize(int shrink) const;
    // The given part of the picture decoded at a reduction of shrink, in memory: 8-bit sRGB with
    // three bands, or grey with one. Reads the whole file, so a cut anywhere refuses it. Only once;
    // throws std::bad_alloc when the memory is not there.
    DecodedRows decode(int shrink, QRect region);
    // The same in two steps, so that a drawer may read the rows as they arrive: the rows allocated
    // for that part, then the decode into them, which announces its rows in their progress. Whoever
    // lets a drawer wait on that progress fails it when the decode throws.
    DecodedRows rowsFor(int shrink, QRect region);
    void decodeInto(DecodedRows& rows);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
