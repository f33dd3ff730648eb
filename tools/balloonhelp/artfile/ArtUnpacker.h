#pragma once

#include "ArtStatus.h"
#include "UniqueFd.h"

#include <cstddef>
#include <string>
#include <vector>

class ArtFileReader;

// Unpacks an art file into a folder as one all-or-nothing step: every entry is streamed into
// a private temporary folder inside the target and checked before any of them is renamed into
// place, so bad input leaves the target exactly as it was.
class ArtUnpacker {
public:
    ArtUnpacker() = default;
    ArtUnpacker(const ArtUnpacker&) = delete;
    ArtUnpacker& operator=(const ArtUnpacker&) = delete;
    // Removes whatever a failed unpack left behind.
    ~ArtUnpacker();

    ArtStatus unpack(const std::string& artPath, const std::string& folder);

private:
    ArtStatus openFolder(const std::string& folder);
    ArtStatus checkTargets(const ArtFileReader& reader, const std::string& folder) const;
    ArtStatus makeStagingFolder(const std::string& folder);
    ArtStatus stageEntries(const ArtFileReader& reader, const std::string& folder);
    ArtStatus putInPlace(const ArtFileReader& reader, const std::string& folder);
    void cleanUp();

    std::string m_artShown;
    std::vector<std::string> m_createdFolders; // made by this run, outermost first
    UniqueFd m_folder;
    std::string m_stagingName;                 // the temporary folder's name inside the target
    UniqueFd m_staging;
    std::size_t m_staged = 0;                  // temporaries 0 .. m_staged-1 exist
    std::size_t m_placed = 0;                  // of which the first m_placed were renamed away
};
