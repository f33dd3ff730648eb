#pragma once

#include <cstddef>

// What the Photoshop module does: ImageMagick's reader. It is a module of its own, loaded at the
// first Photoshop file, because ImageMagick would add to the load of the picture module that
// every early drop waits for, and only a logo is ever a Photoshop file.
class PhotoshopDecoder {
public:
    virtual ~PhotoshopDecoder() = default;
    // Decodes the composite of the Photoshop file in data into rgba: width x height x 4 bytes of
    // 8-bit RGBA in sRGB, rows from the top. False when it cannot, or when the file's picture is
    // not width x height; rgba may then be written in part. Never throws.
    virtual bool decode(const char* data, std::size_t length, int width, int height, unsigned char* rgba) const = 0;
};

// The module's one exported function. The number changes with the interface, so a module from
// another build is refused instead of called wrongly.
using PhotoshopDecoderEntry = const PhotoshopDecoder* (*)();
inline constexpr char kPhotoshopDecoderEntry[] = "sceneva_photoshop_decoder_1";
inline constexpr char kPhotoshopModuleFile[] = "sceneva-photoshop.so";
