#include "PictureMemory.h"

#include <cstdlib>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) * 1024 * 1024;

} // namespace

// In pages of the usual size, every page of a new picture is a fault of its own when it is first
// written: 16,000 for a photo of 16 megapixels with alpha. On a virtual machine those faults were
// a quarter of that photo's preview time, and a fifth of a screen fitting's, whose rows and result
// are 20 megabytes each. Laid out on huge-page boundaries and marked so, a picture may take a few
// hundred times fewer, larger pages where the kernel gives transparent huge pages to those who ask.
// A picture smaller than two of them is left as it is: the rounding would cost more memory than
// it saves time.
void* allocatePictureMemory(std::size_t bytes)
{
    if (bytes < 2 * kHugePage)
        return std::malloc(bytes);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    // Only advice: where the kernel has no such pages, or refuses them, the usual ones serve.
    if (memory)
        ::madvise(memory, rounded, MADV_HUGEPAGE);
    return memory;
}
