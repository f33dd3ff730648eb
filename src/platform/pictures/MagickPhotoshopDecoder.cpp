#include "MagickPhotoshopDecoder.h"

#include "platform/PictureFormat.h"

#include <Magick++.h>
#include <mutex>
#include <new>

namespace {

// Only when the first Photoshop file comes: ImageMagick takes a while to start.
void initialiseMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        // Limits before the first read, so that a hostile header cannot make the reader
        // allocate or spill to disk. Q16 keeps 8 bytes a pixel. The system's policy may lower
        // them further.
        Magick::ResourceLimits::width(kMaxPictureSide);
        Magick::ResourceLimits::height(kMaxPictureSide);
        Magick::ResourceLimits::area(kMaxPicturePixels);
        Magick::ResourceLimits::memory(kMaxPicturePixels * 8);
        Magick::ResourceLimits::map(kMaxPicturePixels * 8);
        Magick::ResourceLimits::disk(0);
    });
}

} // namespace

bool MagickPhotoshopDecoder::decode(const char* data, std::size_t length, int width, int height,
                                    unsigned char* rgba) const
{
    try {
        initialiseMagick();
        Magick::Image image;
        image.quiet(true);
        // The first image of a Photoshop file is its composite; the layers are never needed.
        image.subImage(0);
        image.subRange(1);
        image.magick("PSD");
        image.read(Magick::Blob(data, length));
        if (image.columns() != std::size_t(width) || image.rows() != std::size_t(height))
            return false;
        image.colorSpace(Magick::sRGBColorspace);
        // Straight into the caller's pixels, scaled to 8 bits; a picture without alpha comes out
        // opaque.
        image.write(0, 0, std::size_t(width), std::size_t(height), "RGBA", Magick::CharPixel, rgba);
        return true;
    } catch (const Magick::Exception&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
