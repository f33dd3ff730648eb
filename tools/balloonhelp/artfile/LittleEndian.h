#pragma once

#include <cstddef>
#include <cstdint>

// Every number in an art file is little-endian, whatever the host's byte order.
class LittleEndian {
public:
    static std::uint16_t load16(const unsigned char* p);
    static std::uint32_t load32(const unsigned char* p);
    static std::uint64_t load64(const unsigned char* p);
    static void store16(unsigned char* p, std::uint16_t value);
    static void store32(unsigned char* p, std::uint32_t value);
    static void store64(unsigned char* p, std::uint64_t value);
};
