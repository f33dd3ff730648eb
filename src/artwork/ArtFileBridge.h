#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

class ArtworkLocations;

// Runs the bundled art-file tool on the working copy of the system art file. Each command is an
// argument vector run without a shell, its paths as their exact bytes, so no file name can
// change what runs. Each step tells whether it failed and why: by its command's status and
// standard error, and by the file it should have produced, which a tool may fail to write
// although it exits 0. Callers still check what they read from those files.
class ArtFileBridge {
public:
    explicit ArtFileBridge(const ArtworkLocations& locations);

    // The argument vectors, program first, exposed so that their exact form can be checked.
    QList<QByteArray> copyCommand() const;
    QList<QByteArray> unpackCommand() const;
    QList<QByteArray> repackCommand() const;

    // Each returns empty when its step did its work, otherwise one sentence for a message that
    // names the step and its cause. copyArtFile throws MissingObject, running nothing, unless the
    // art file is a regular file of at most kMaxVolumeFileBytes.
    QCoro::Task<QString> copyArtFile() const;
    QCoro::Task<QString> unpack() const;
    QCoro::Task<QString> repack() const;

private:
    const ArtworkLocations& m_locations;
};
