/*
 * Converts between byte arrays and unsigned integers in little-endian order by shifting single
 * bytes, so the result does not depend on host byte order or alignment.
 */
#include "LittleEndian.h"

namespace {
template <typename T>
T load(const unsigned char* p)
{
    T value = 0;
    // Walks from the last byte down, so the first byte ends lowest: bytes 34 12 load as 0x1234.
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>((value << 8) | p[i]);
    return value;
}

template <typename T>
void store(unsigned char* p, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}
}

std::uint16_t LittleEndian::load16(const unsigned char* p) { return load<std::uint16_t>(p); }
std::uint32_t LittleEndian::load32(const unsigned char* p) { return load<std::uint32_t>(p); }
std::uint64_t LittleEndian::load64(const unsigned char* p) { return load<std::uint64_t>(p); }
void LittleEndian::store16(unsigned char* p, std::uint16_t value) { store(p, value); }
void LittleEndian::store32(unsigned char* p, std::uint32_t value) { store(p, value); }
void LittleEndian::store64(unsigned char* p, std::uint64_t value) { store(p, value); }
