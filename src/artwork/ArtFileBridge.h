#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

class ArtworkLocations;

// Runs the bundled art-file tool on the working copy of the system art file. Each command is an
// argument vector run without a shell, its paths as their exact bytes, so no file name can
// change what runs. The commands' output and status are not read: callers look for the files
// they should have produced, which is also how a missing or failing tool shows.
class ArtFileBridge {
public:
    explicit ArtFileBridge(const ArtworkLocations& locations);

    // The argument vectors, program first, exposed so that their exact form can be checked.
    QList<QByteArray> copyCommand() const;
    QList<QByteArray> unpackCommand() const;
    QList<QByteArray> repackCommand() const;

    // Throws MissingObject, running nothing, unless the art file is a regular file of at most
    // kMaxVolumeFileBytes.
    QCoro::Task<> copyArtFile() const;
    QCoro::Task<> unpack() const;
    QCoro::Task<> repack() const;

private:
    const ArtworkLocations& m_locations;
};
