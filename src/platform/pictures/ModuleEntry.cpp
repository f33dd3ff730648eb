#include "VipsPictureCodec.h"

// The one name the module exports; the program finds its codec through it.
extern "C" __attribute__((visibility("default"))) const PictureCodec* sceneva_picture_codec_5()
{
    static const VipsPictureCodec codec;
    return &codec;
}
