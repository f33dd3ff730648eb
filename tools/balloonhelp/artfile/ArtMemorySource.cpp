/*
 * Serves range reads from a byte span held in memory.
 */
#include "ArtMemorySource.h"

#include <cstring>

ArtStatus ArtMemorySource::readAt(std::uint64_t offset, unsigned char* out, std::size_t count) const
{
    // Subtracting, not adding, cannot overflow; offset equal to size with count zero still
    // succeeds.
    if (offset > m_bytes.size() || count > m_bytes.size() - offset)
        return ArtStatus::failure("read past the end of the data");
    if (count > 0)
        std::memcpy(out, m_bytes.data() + offset, count);
    return ArtStatus::success();
}
