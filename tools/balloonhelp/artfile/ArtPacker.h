#pragma once

#include "ArtStatus.h"
#include "UniqueFd.h"

#include <string>
#include <vector>

// Packs the regular files of one folder into an art file. The result is written under a
// temporary name beside the art file, synced, and renamed over it only when complete, so a
// failed pack leaves no art file behind and an existing one untouched.
class ArtPacker {
public:
    ArtPacker() = default;
    ArtPacker(const ArtPacker&) = delete;
    ArtPacker& operator=(const ArtPacker&) = delete;
    // Removes the temporary output of a failed pack.
    ~ArtPacker();

    ArtStatus pack(const std::string& folder, const std::string& artPath);

private:
    ArtStatus listFiles(const std::string& folder);
    ArtStatus createOutput(const std::string& artPath);
    ArtStatus writeEntries(const std::string& folder);
    ArtStatus commit(const std::string& artPath);

    UniqueFd m_folder;
    std::vector<std::string> m_names;
    std::string m_outputDir;
    std::string m_tempPath; // non-empty while a temporary output exists
    UniqueFd m_output;
};
