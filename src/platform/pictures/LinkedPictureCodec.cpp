#include "VipsPictureCodec.h"

#include "platform/PictureModule.h"

// Linked straight into the tests and the fuzzer, which read pictures without a window that
// would load the module: the codec is there before main runs.
namespace {

const VipsPictureCodec codec;
const bool linked = [] {
    PictureModule::link(&codec);
    return true;
}();

} // namespace
