#pragma once

#include "ArtStatus.h"

#include <cstddef>
#include <cstdint>

// Where the reader gets an art file's bytes: a file for the tool, memory for the fuzzer.
class ArtByteSource {
public:
    virtual ~ArtByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Fills out[0..count) from offset, or fails; a short read is a failure, not a partial result.
    virtual ArtStatus readAt(std::uint64_t offset, unsigned char* out, std::size_t count) const = 0;
};
