#include "MagickPhotoshopDecoder.h"

// The one name the Photoshop module exports; the program finds its decoder through it.
extern "C" __attribute__((visibility("default"))) const PhotoshopDecoder* sceneva_photoshop_decoder_1()
{
    static const MagickPhotoshopDecoder decoder;
    return &decoder;
}
