#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

// One line of the kernel's mount table: a file system (or a part of one) shown at a folder.
struct MountPoint {
    std::filesystem::path folder;    // where it is mounted
    std::filesystem::path root;      // the folder of the file system shown there; "/" for all of it
    std::filesystem::path source;    // the device or other source, e.g. /dev/sdb2
    QString type;                    // the file system type, e.g. "hfsplus"
    unsigned major = 0;              // the device number of the file system
    unsigned minor = 0;
    bool readOnly = false;           // mounted read-only, as the mount's own options say
};

// The mount table in the kernel's mountinfo format, in its order; lines that do not parse are
// left out. Names come back as their exact bytes, the kernel's octal escapes undone.
std::vector<MountPoint> parseMountInfo(const QByteArray& mountInfo);

// What statvfs says of the file system that holds a folder.
struct FileSystemState {
    quint64 freeBytes = 0; // available to an ordinary user
    bool readOnly = false;
};

// The mounted file systems, as the program looks for Mac volumes among them and checks, before
// it asks for a password, that the one it changes is writable.
class Volumes {
public:
    virtual ~Volumes() = default;
    virtual std::vector<MountPoint> mountPoints() = 0;
    // Empty when the path cannot be reached.
    virtual std::optional<FileSystemState> stateOf(const std::filesystem::path& path) = 0;
    // The file system's UUID in lower case; empty when it has none or cannot be read.
    virtual QString uuidOf(const MountPoint& mount) = 0;
};
