#pragma once

#include "ArtByteSource.h"
#include "UniqueFd.h"

#include <string>

// An art file on disk, read with pread so entries can be visited in any order.
class ArtFileSource : public ArtByteSource {
public:
    ArtStatus open(const std::string& path);

    std::uint64_t size() const override { return m_size; }
    ArtStatus readAt(std::uint64_t offset, unsigned char* out, std::size_t count) const override;

private:
    UniqueFd m_fd;
    std::uint64_t m_size = 0;
};
