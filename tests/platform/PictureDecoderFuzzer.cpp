// libFuzzer harness for picture decoding: raw bytes as a dropped file, opened whole and through
// the plans of the image drop, the logo drop and the screen fitting. Every open is done twice:
// a picture whose content depends on what was in memory reads differently the second time.
// Built by scripts/fuzz-pictures.sh with a low pixel limit.

#include "artwork/PreviewGeometry.h"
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

// Opens the file twice with the plan; aborts unless both opens give the same answer.
OpenedPicture openTwice(const FileHandle& file, const DrawPlan& plan)
{
    const OpenedPicture first = openPicture(file, plan);
    const OpenedPicture second = openPicture(file, plan);
    if (bool(first.picture) != bool(second.picture) || (first.picture && *first.picture != *second.picture))
        std::abort();
    return first;
}

// A picture, if any, must have the size its plan asked for.
void expectSize(const OpenedPicture& opened, QSize size)
{
    if (opened.picture && opened.picture->size() != size)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PreviewGeometry;
    if (!writeInput(data, size))
        return 0;
    const FileHandle file{std::filesystem::path(inputPath())};
    const OpenedPicture whole = openTwice(file, DrawPlan());
    if (whole.picture && (whole.picture->width() <= 0 || qint64(whole.picture->width()) * whole.picture->height() > kMaxPicturePixels))
        std::abort();
    // The image drop's preview: the whole picture at its drawn size.
    const OpenedPicture image = openTwice(file, [](QSize full) {
        return std::optional<ScaledDraw>(ScaledDraw{QRect(QPoint(), full), imageDrawnSize(full)});
    });
    expectSize(image, imageDrawnSize(image.fullSize));
    // The logo drop: a larger logo reduced, any other read whole.
    const OpenedPicture logo = openTwice(file, [](QSize full) -> std::optional<ScaledDraw> {
        if (logoCase(full) != LogoCase::Larger)
            return std::nullopt;
        return ScaledDraw{QRect(QPoint(), full), reducedLogoSize(full)};
    });
    expectSize(logo, logoCase(logo.fullSize) == LogoCase::Larger ? reducedLogoSize(logo.fullSize) : logo.fullSize);
    // A band reaching beyond the picture, scaled down, as a letter-boxed fitting draws it.
    const OpenedPicture planned = openTwice(file, [](QSize full) {
        return std::optional<ScaledDraw>(
            ScaledDraw{QRect(0, -full.height() / 3, full.width(), full.height() * 2 / 3 + full.height()), QSize(37, 23)});
    });
    expectSize(planned, QSize(37, 23));
    return 0;
}
