#pragma once

#include "BackupSearch.h"
#include "platform/FileHandle.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <optional>

class ArtworkLocations;

// A new backup of the artwork the system shows now, for when the first one no longer belongs to
// it (after a system update the current artwork is the new system's own). The new working folder
// is built whole beside the old one; then the old one, with every backup in it, is set aside
// under a dated name, and the new one takes its place. A system file that holds a picture the
// program installed is not taken as an original. Nothing is ever deleted but the old
// folder's staging scratch.
class FreshBackup {
public:
    explicit FreshBackup(const ArtworkLocations& locations);

    // The folder the old backups were set aside in; empty when no fresh backup could be taken,
    // and the old working folder is then as it was. With adopting, the new backups are the
    // checked copies of a backup found elsewhere instead of the system's files. Throws
    // MissingObject when a path cannot be resolved.
    QCoro::Task<std::optional<FileHandle>> take(QDateTime now, const BackupSearch::Found* adopting = nullptr);

    // The errno of the adoption's copy when take() failed on it; 0 otherwise.
    int adoptionError() const { return m_adoptionError; }

    // "com.dravik.sceneva-2026-12-13-075512", and "-2", "-3" ... after it for a name taken.
    static QString asideName(const QDateTime& when, int attempt);

private:
    // What to back up in place of a system file that holds one of the program's own installs;
    // empty when the file is the system's own.
    FileHandle originalFor(const FileHandle& systemFile) const;

    const ArtworkLocations& m_locations;
    int m_adoptionError = 0;
};
