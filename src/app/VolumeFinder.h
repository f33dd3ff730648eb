#pragma once

#include "platform/SystemVersion.h"
#include "platform/Volumes.h"

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

// A folder that holds a Mac OS X system the program serves, as the start offers it.
struct VolumeCandidate {
    std::filesystem::path root;
    QString name;                          // the mount folder's name
    SystemRelease release;
    std::optional<FileSystemState> state;  // free space and read-only, when statvfs answers
    bool readOnly() const { return state && state->readOnly; }
};

// Finds the Mac OS X 10.5 to 10.8 systems among the mounted file systems. Each candidate is read
// as a start reads its volume: confined to it, with the version file's size bounded.
namespace VolumeFinder {

// The system under root, or empty when it holds none the program serves.
std::optional<VolumeCandidate> probe(const std::filesystem::path& root, Volumes& volumes);

// Every mount point other than / that holds one, in the order of their folders. Kernel and
// network file systems are passed over: none holds a Mac system, and a dead server would hang
// the start.
std::vector<VolumeCandidate> candidates(Volumes& volumes);

} // namespace VolumeFinder
