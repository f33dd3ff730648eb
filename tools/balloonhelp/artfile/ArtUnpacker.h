#pragma once

#include "ArtStatus.h"
#include "UniqueFd.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class ArtFileReader;

// Unpacks an art file into a folder as one all-or-nothing step: nothing appears in the target
// until every entry has been written and its checksum checked, so bad input leaves the target
// exactly as it was.
//
// A folder that does not exist yet is built as a hidden sibling and renamed into place once,
// so it appears whole or not at all, even if the tool is killed. Into an existing folder the
// entries are staged inside it and renamed one by one, replacing same-named files and keeping
// all others.
class ArtUnpacker {
public:
    // Called just before a new folder, finished, is renamed into place; a test stops there to
    // show what an interrupted unpack leaves behind.
    using Hook = std::function<void()>;

    ArtUnpacker() = default;
    explicit ArtUnpacker(Hook beforePublish) : m_beforePublish(std::move(beforePublish)) {}
    ArtUnpacker(const ArtUnpacker&) = delete;
    ArtUnpacker& operator=(const ArtUnpacker&) = delete;
    // Removes whatever a failed unpack left behind.
    ~ArtUnpacker();

    ArtStatus unpack(const std::string& artPath, const std::string& folder);

private:
    ArtStatus makeParents(const std::string& parent);
    ArtStatus unpackAsNewFolder(const ArtFileReader& reader, const std::string& folder, const std::string& name);
    ArtStatus unpackIntoExistingFolder(const ArtFileReader& reader, const std::string& folder);
    ArtStatus openFolder(const std::string& folder);
    ArtStatus checkTargets(const ArtFileReader& reader, const std::string& folder) const;
    ArtStatus makeStagingFolder(const std::string& folder);
    ArtStatus stageEntries(const ArtFileReader& reader, const std::string& shownFolder, bool underEntryNames);
    ArtStatus putInPlace(const ArtFileReader& reader, const std::string& folder);
    ArtStatus publish(const std::string& shownFolder, const std::string& name);
    void cleanUp();

    Hook m_beforePublish;
    std::string m_artShown;
    std::vector<std::string> m_createdFolders; // made by this run, outermost first
    UniqueFd m_folder;                         // where the staging folder lives
    std::string m_stagingName;                 // the staging folder's name inside m_folder
    UniqueFd m_staging;
    std::vector<std::string> m_stagedNames;    // files made in the staging folder so far
    std::size_t m_placed = 0;                  // of which the first m_placed were renamed away
};
