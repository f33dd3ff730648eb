#pragma once

#include "DecodedRows.h"
#include "Picture.h"

class PhotoshopDecoder;

// What the picture module does: the readers and the writer that need libvips, which the program
// loads only once its window is up. Files come as open descriptors, so the
// module never resolves a name.
class PictureCodec {
public:
    virtual ~PictureCodec() = default;
    // Brings the libraries up; runs once, on the thread that loads the module.
    virtual void initialise() const = 0;
    // Takes one tiny picture through the path a drop takes, so that the first real drop does not
    // pay for starting the library's threads and paging in its decoders. Runs once, after
    // initialise, on the loading thread, while the codec may already be in use.
    virtual void warmUp() const = 0;
    // Reads the picture in fd (from its start) as the plan says; see openPicture. A Photoshop file
    // is decoded by photoshop, and gives nothing without it. JPEGs and PNGs are read by libvips:
    // the program decodes JPEGs in plain colours and plain PNGs itself and hands them to
    // drawDecoded.
    virtual OpenedPicture open(int fd, const DrawPlan& plan, const PhotoshopDecoder* photoshop) const = 0;
    // Draws rows, the part DecodeGeometry::decodedRegion chose of a picture decoded at decoded
    // size, as draw says; without a draw, rows are the whole picture at its full size and come
    // back as they are. The rows may still be arriving: each is read only once their progress has
    // passed it, and a failed progress ends the drawing. A null picture when it cannot. The rows
    // are read in place and must outlive the call.
    virtual QImage drawDecoded(const DecodedRows& rows, QSize decoded, QSize fullSize,
                               const std::optional<ScaledDraw>& draw) const = 0;
    // Writes image as PNG into fd, an empty file open for writing; fd stays open.
    virtual bool savePng(const QImage& image, int fd) const = 0;
};

// The module's one exported function, returning its codec. The number changes with the
// interface, so a module from another build is refused instead of called wrongly.
using PictureCodecEntry = const PictureCodec* (*)();
inline constexpr char kPictureCodecEntry[] = "sceneva_picture_codec_5";
inline constexpr char kPictureModuleFile[] = "sceneva-pictures.so";
