#pragma once

#include "ArtByteSource.h"

#include <span>

// An art file already in memory; the bytes must outlive the source.
class ArtMemorySource : public ArtByteSource {
public:
    explicit ArtMemorySource(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

    std::uint64_t size() const override { return m_bytes.size(); }
    ArtStatus readAt(std::uint64_t offset, unsigned char* out, std::size_t count) const override;

private:
    std::span<const unsigned char> m_bytes;
};
