/*
 * Computes zlib CRC-32 starting from zero, either piece by piece through add or in one call
 * through of.
 */
#include "ArtChecksum.h"

#include <zlib.h>

void ArtChecksum::add(const unsigned char* data, std::size_t size)
{
    m_value = static_cast<std::uint32_t>(crc32_z(m_value, data, size));
}

std::uint32_t ArtChecksum::of(const unsigned char* data, std::size_t size)
{
    ArtChecksum checksum;
    checksum.add(data, size);
    return checksum.value();
}
