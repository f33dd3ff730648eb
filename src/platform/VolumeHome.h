#pragma once

#include "Volumes.h"

#include <QString>
#include <filesystem>
#include <optional>

// Off the Mac one account works on many volumes, so each volume gets a home folder of its own
// for its working folder and backups, named by a key that stays the same for the same volume.
namespace VolumeHome {

// "uuid-" and the file system's UUID where root is the top of a mounted file system that has
// one; otherwise "path-" and the first 16 hexadecimal digits of the SHA-256 of root's canonical
// path.
QString keyOf(const std::filesystem::path& root, Volumes& volumes);

// $XDG_DATA_HOME/sceneva/volumes/<key>, with ~/.local/share when XDG_DATA_HOME is unset or not
// an absolute path; empty when there is no home folder to put it in.
std::filesystem::path folderFor(const QString& key);

// Creates folder, and the folders above it that are missing, private to the user; true when it
// is there afterwards.
bool makeFolder(const std::filesystem::path& folder);

// The mount whose folder holds path (the deepest one; the later of two at one folder, which
// hides the earlier); empty when none does.
std::optional<MountPoint> mountHolding(const std::filesystem::path& path, const std::vector<MountPoint>& mounts);

// What the user calls the volume: its mount folder's name, "/" for the root folder.
QString nameOf(const std::filesystem::path& root);

} // namespace VolumeHome
