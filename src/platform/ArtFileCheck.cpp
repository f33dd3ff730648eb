#include "ArtFileCheck.h"

#include "FileHandle.h"

#include "ArtFileReader.h"
#include "ArtFileSource.h"
#include "ArtFormat.h"

#include <vector>

bool isWholeArtFile(const FileHandle& file)
{
    if (file.isEmpty() || file.fileSize() < 0)
        return false;
    ArtFileSource source;
    ArtFileReader reader;
    if (!source.open(file.resolvedPath().native()).ok() || !reader.open(source).ok())
        return false;
    std::vector<unsigned char> buffer(ArtFormat::kStreamBufferSize);
    const auto ignore = [](const unsigned char*, std::size_t) { return ArtStatus::success(); };
    for (std::size_t i = 0; i < reader.entries().size(); ++i) {
        if (!reader.readEntry(i, buffer, ignore).ok())
            return false;
    }
    return true;
}
