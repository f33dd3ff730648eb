#pragma once

#include "platform/PhotoshopDecoder.h"

// The Photoshop module's decoder: ImageMagick, with its resource limits set before its first read.
class MagickPhotoshopDecoder : public PhotoshopDecoder {
public:
    bool decode(const char* data, std::size_t length, int width, int height, unsigned char* rgba) const override;
};
