// libFuzzer harness for picture decoding: raw bytes as a dropped file, opened whole and through
// a reducing plan, as the drop intake and the screen fitting do. Built by
// scripts/fuzz-pictures.sh with a low pixel limit.

#include "platform/FileHandle.h"
#include "platform/Picture.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const std::string& inputPath()
{
    static const std::string path = [] {
        const char* folder = std::getenv("FUZZ_WORK");
        return std::string(folder ? folder : "/tmp") + "/input-" + std::to_string(::getpid());
    }();
    return path;
}

bool writeInput(const uint8_t* data, size_t size)
{
    const int fd = ::open(inputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = ::write(fd, data + done, size - done);
        if (wrote <= 0)
            break;
        done += size_t(wrote);
    }
    ::close(fd);
    return done == size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!writeInput(data, size))
        return 0;
    const FileHandle file{std::filesystem::path(inputPath())};
    const Picture whole = openPicture(file);
    if (whole && (whole->width() <= 0 || qint64(whole->width()) * whole->height() > kMaxPicturePixels))
        std::abort();
    // A band reaching beyond the picture, scaled down, as a letter-boxed fitting draws it.
    const OpenedPicture planned = openPicture(file, [](QSize full) {
        return std::optional<ScaledDraw>(
            ScaledDraw{QRect(0, -full.height() / 3, full.width(), full.height() * 2 / 3 + full.height()), QSize(37, 23)});
    });
    if (planned.picture && planned.picture->size() != QSize(37, 23))
        std::abort();
    return 0;
}
