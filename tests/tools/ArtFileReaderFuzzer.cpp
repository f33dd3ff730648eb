// libFuzzer target for the art-file reader: every input is a hostile art file held in memory.
// Besides "no crash, no sanitizer report", it checks what a successful open() promises, and
// that any file the reader accepts is canonical: writing its entries again gives the same bytes.
// Built and run by scripts/fuzz-artfile.sh; writes nothing to disk (the rewrite goes to a memfd).

#include "ArtFileReader.h"
#include "ArtFileWriter.h"
#include "ArtFormat.h"
#include "ArtMemorySource.h"
#include "ArtNames.h"
#include "UniqueFd.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
// Small, so entries larger than one piece are streamed in several.
constexpr std::size_t kFuzzBufferSize = 64;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkPromises(const ArtFileReader& reader, std::size_t size)
{
    std::uint64_t end = 0;
    const std::vector<ArtEntry>& entries = reader.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        require(ArtNames::problem(entries[i].name).empty());
        require(i == 0 || ArtNames::compare(entries[i - 1].name, entries[i].name) < 0);
        require(i == 0 || entries[i].offset == end);
        require(entries[i].offset <= size && entries[i].length <= size - entries[i].offset);
        end = entries[i].offset + entries[i].length;
    }
    require(entries.empty() || end == size);
}

void checkCanonical(const ArtFileReader& reader, const std::vector<std::vector<unsigned char>>& contents,
                    const std::uint8_t* data, std::size_t size)
{
    const UniqueFd fd(::memfd_create("artfile-fuzz", MFD_CLOEXEC));
    require(fd.valid());
    std::vector<std::string> names;
    for (const ArtEntry& entry : reader.entries())
        names.push_back(entry.name);
    ArtFileWriter writer(fd.get(), kFuzzBufferSize);
    require(writer.begin(names).ok());
    for (const std::vector<unsigned char>& content : contents) {
        std::size_t given = 0;
        require(writer.addEntry([&](std::span<unsigned char> piece, std::size_t& got) {
            got = std::min(piece.size(), content.size() - given);
            if (got > 0)
                std::memcpy(piece.data(), content.data() + given, got);
            given += got;
            return ArtStatus::success();
        }).ok());
    }
    require(writer.finish().ok());
    std::vector<unsigned char> rewritten(size + 1);
    const ssize_t got = ::pread(fd.get(), rewritten.data(), rewritten.size(), 0);
    require(got == static_cast<ssize_t>(size) && std::memcmp(rewritten.data(), data, size) == 0);
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ArtMemorySource source(std::span<const unsigned char>(data, size));
    ArtFileReader reader;
    if (!reader.open(source).ok())
        return 0;
    checkPromises(reader, size);

    std::vector<unsigned char> buffer(kFuzzBufferSize);
    std::vector<std::vector<unsigned char>> contents;
    bool allMatch = true;
    for (std::size_t i = 0; i < reader.entries().size(); ++i) {
        std::vector<unsigned char> content;
        const ArtStatus status = reader.readEntry(i, buffer, [&content](const unsigned char* piece, std::size_t n) {
            content.insert(content.end(), piece, piece + n);
            return ArtStatus::success();
        });
        require(content.size() == reader.entries()[i].length);
        allMatch = allMatch && status.ok();
        contents.push_back(std::move(content));
    }
    if (allMatch)
        checkCanonical(reader, contents, data, size);
    return 0;
}
