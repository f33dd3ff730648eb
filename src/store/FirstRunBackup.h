#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class ArtworkLocations;

// The one-time copy of the system's own login image and logo into the working folder, so the
// originals can always be put back.
class FirstRunBackup {
public:
    explicit FirstRunBackup(const ArtworkLocations& locations);

    // Creates the working folder and its four folders and copies the image and logo files into
    // the backup folders. Returns false when a path could not be resolved: the failure has then
    // been shown and the program is quitting.
    QCoro::Task<bool> takeBackup();

    // Takes over the login image an earlier version backed up, then removes its folder. Same
    // result convention as takeBackup().
    QCoro::Task<bool> takeOverEarlierBackup();

    // Copies the system art file into the image backup folder if it is not there yet; run at
    // every start on art-file systems. Throws MissingObject when a path cannot be resolved.
    QCoro::Task<> ensureArtFileBackup();

    // The problem number a failed takeBackup() shows for this system version code.
    static QString failureProblem(qint32 code);
    static QString takeOverFailureProblem();

private:
    QCoro::Task<> copyBackup();

    const ArtworkLocations& m_locations;
};
