#pragma once

#include <cstdint>
#include <string>

// One record of the entry table.
struct ArtEntry {
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint32_t crc = 0;
};
