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
// The folder holding every volume's home (the parent of folderFor's); empty as there.
std::filesystem::path volumesFolder();

// Creates folder (sceneva/volumes/KEY of folderFor), and the folders above it that are
// missing. The three folders of the program's own, KEY and the two above it, are made private
// to the user (0700, also when an earlier version made them open to all); each must be a real
// folder of the user's own, never a link, so that backups cannot be sent into a folder someone
// else chose. Empty when the folder is ready, otherwise what the user reads, naming the folder.
std::optional<QString> makeFolder(const std::filesystem::path& folder);

// The mount whose folder holds path (the deepest one; the later of two at one folder, which
// hides the earlier); empty when none does.
std::optional<MountPoint> mountHolding(const std::filesystem::path& path, const std::vector<MountPoint>& mounts);

// What the user calls the volume: its mount folder's name, "/" for the root folder.
QString nameOf(const std::filesystem::path& root);

} // namespace VolumeHome
