#include "MagickPhotoshopDecoder.h"
#include "VipsPictureCodec.h"

#include "platform/PictureModule.h"

// Linked straight into the tests and the fuzzer, which read pictures without a window that
// would load the modules: the codec and the decoder are there before main runs.
namespace {

const VipsPictureCodec codec;
const MagickPhotoshopDecoder decoder;
const bool linked = [] {
    PictureModule::link(&codec);
    PictureModule::linkPhotoshop(&decoder);
    return true;
}();

} // namespace
