#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The layout and limits of an art file; docs/art-file-format.md describes every field.
namespace ArtFormat {

// Starts with a non-ASCII byte and carries CR LF and ^Z so that text-mode transfers, which
// would quietly damage the binary data, damage the magic number instead and get caught.
inline constexpr std::array<unsigned char, 8> kMagic{0x89, 'S', 'A', 'R', 'T', '\r', '\n', 0x1A};
inline constexpr std::uint16_t kVersion = 1;

inline constexpr std::size_t kHeaderSize = 24;
inline constexpr std::size_t kHeaderVersionOffset = 8;
inline constexpr std::size_t kHeaderFlagsOffset = 10;
inline constexpr std::size_t kHeaderCountOffset = 12;
inline constexpr std::size_t kHeaderTableSizeOffset = 16;
inline constexpr std::size_t kHeaderTableCrcOffset = 20;

// One entry-table record: offset (8), length (8), CRC-32 (4), name length (2), then the name.
inline constexpr std::size_t kRecordFixedSize = 22;
inline constexpr std::size_t kRecordOffsetOffset = 0;
inline constexpr std::size_t kRecordLengthOffset = 8;
inline constexpr std::size_t kRecordCrcOffset = 16;
inline constexpr std::size_t kRecordNameLengthOffset = 20;

// NAME_MAX on Linux and on the Mac, so every valid entry name is a valid file name.
inline constexpr std::size_t kMaxNameLength = 255;
inline constexpr std::uint32_t kMaxEntries = 65536;
// Bounds the only allocation that depends on the file's contents (about 18 MB).
inline constexpr std::uint32_t kMaxTableSize = kMaxEntries * (kRecordFixedSize + kMaxNameLength);

// Data moves through one buffer of this size, so memory does not grow with entry sizes.
inline constexpr std::size_t kStreamBufferSize = std::size_t{1} << 20;

} // namespace ArtFormat
