#pragma once

#include "platform/SystemVersion.h"
#include "platform/Volumes.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

// A folder that holds a Mac OS X system the program serves, as the start offers it.
struct VolumeCandidate {
    std::filesystem::path root;
    QString name;                          // the mount folder's name
    SystemRelease release;
    std::optional<FileSystemState> state;  // free space and read-only, when statvfs answers
    bool answered = true;                  // false: the file system did not answer in time, so
                                           // nothing but root and name is known of it
    QString key{};                         // what names its home (VolumeHome::keyOf)
    // The roots of the other volumes found with the same file system UUID: copies of one disk,
    // which share one home and so can be open only one at a time.
    std::vector<std::filesystem::path> sameUuid{};
    bool readOnly() const { return state && state->readOnly; }
};

// Finds the Mac OS X 10.5 to 10.8 systems among the mounted file systems. Each candidate is read
// as a start reads its volume: confined to it, with the version file's size bounded.
namespace VolumeFinder {

// The system under root, or empty when it holds none the program serves.
std::optional<VolumeCandidate> probe(const std::filesystem::path& root, Volumes& volumes);

// What a probe within a time limit found: nothing at all when the file system did not answer in
// time, otherwise the system under the folder, if any.
struct Probed {
    bool answered = false;
    std::optional<VolumeCandidate> candidate;
};

// probe() on a thread of its own, given up at deadline; with childFirst, only after a child
// process that can be abandoned has found that the file system answers (for a FUSE file system,
// or any folder the user names, whose server may be a process that never answers).
QCoro::Task<Probed> probeWithin(std::filesystem::path root, Volumes& volumes, bool childFirst,
                                std::chrono::steady_clock::time_point deadline);

// Every mount point other than / that holds one, in the order of their folders. Kernel and
// network file systems are passed over: none holds a Mac system, and a dead server would hang
// the start. No other file system can hold the start up either: every mount is probed on a
// thread of its own, a FUSE mount (any "fuse." type, whose server may be any process) first by
// a child process that can be abandoned; a mount that has not answered by the time limit comes
// back as a candidate that did not answer.
QCoro::Task<std::vector<VolumeCandidate>> candidatesWithin(Volumes& volumes, std::chrono::milliseconds limit);

// Fills each candidate's sameUuid from the others' keys.
void markSameUuid(std::vector<VolumeCandidate>& candidates);

// The time limit of a start's search: the window must appear within a second.
inline constexpr std::chrono::milliseconds kAnswerLimit{800};

} // namespace VolumeFinder
