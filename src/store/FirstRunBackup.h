#pragma once

#include "BackupSearch.h"
#include "platform/FileHandle.h"

#include <QCoro/QCoroTask>
#include <QString>

class ArtworkLocations;

// The one-time copy of the system's own login image and logo into the working folder, so the
// originals can always be put back. The working folder is built under a temporary name next to
// its final place and renamed into place only once its backups are whole: its existence is the
// only record that the backup was taken, so a start killed half-way must not leave it behind.
class FirstRunBackup {
public:
    explicit FirstRunBackup(const ArtworkLocations& locations);

    // Removes what a start killed half-way left: the working folder still being built, and the
    // temporary files of unfinished copies inside the working folder. Throws MissingObject when
    // the Library folder cannot be resolved.
    QCoro::Task<> removeLeftovers();

    // Whether the first start takes over the backup of an earlier version: only on 10.5 and 10.6.
    bool earlierBackupWaiting() const;

    // Builds the working folder with its four folders, copies the image and logo files into the
    // backup folders, and puts it in place, unless an earlier version's backup is still to be
    // taken over into it. With adopting, the backup found elsewhere that the person chose takes
    // the place of the copies, and the folder is put in place at once. Returns false when a path
    // could not be resolved or the found backup could not be copied: the failure has then been
    // shown, nothing was put in place, and the program is quitting.
    QCoro::Task<bool> takeBackup(const BackupSearch::Found* adopting = nullptr);

    // Copies the found backup's checked copies (BackupSearch::scratch()) over the backups of
    // folder, a working folder being built, and records it as adopted from where it was found.
    // False when a copy or the record could not be written.
    bool adoptInto(const FileHandle& folder, const BackupSearch::Found& found) const;

    // Takes over the login image an earlier version backed up, puts the working folder in place,
    // and only then removes the earlier version's folder. Same result convention as takeBackup(),
    // except that a failure here still puts the fresh backup in place.
    QCoro::Task<bool> takeOverEarlierBackup();

    // Copies the system art file into the image backup folder if it is not there yet; run at
    // every start on art-file systems. Throws MissingObject when a path cannot be resolved.
    // Backups of another volume or build are left as they are: the set would mix two systems.
    QCoro::Task<> ensureArtFileBackup();

    // Gives a working folder with backups that a build of the program without origin records
    // left the record of the volume it is opened on. Throws MissingObject when the Library cannot be resolved.
    void adoptRecordless();

    // Builds a whole working folder in folder: its four folders, copies of the system's image and
    // logo, and the record of where they came from, taken as the record says ("first start",
    // "fresh backup"). Throws MissingObject when a path cannot be resolved.
    QCoro::Task<> buildWorkingFolder(FileHandle folder, QString taken);
    // Whether folder holds everything buildWorkingFolder() makes.
    bool isWhole(const FileHandle& folder) const;

    // The problem number a failed takeBackup() shows for this system version code.
    static QString failureProblem(qint32 code);
    static QString takeOverFailureProblem();
    // error is the errno of the copy that failed, taken when it failed; 0 names no cause.
    static QString adoptionFailureProblem(const BackupSearch::Found& found, int error);

private:
    // Renames the built folder into place when its backups are whole; otherwise removes it, so
    // the next start tries again. True when the working folder is now in place.
    QCoro::Task<bool> placeWorkingFolder();
    QCoro::Task<> removeBuildingFolder();

    const ArtworkLocations& m_locations;
};
