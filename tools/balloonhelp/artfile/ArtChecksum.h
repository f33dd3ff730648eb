#pragma once

#include <cstddef>
#include <cstdint>

// A running CRC-32 (the zlib / PNG polynomial), fed in pieces as data streams past.
class ArtChecksum {
public:
    void add(const unsigned char* data, std::size_t size);
    std::uint32_t value() const { return m_value; }

    static std::uint32_t of(const unsigned char* data, std::size_t size);

private:
    std::uint32_t m_value = 0;
};
