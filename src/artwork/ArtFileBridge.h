#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

class ArtworkLocations;

// Runs the bundled art-file tool on the working copy of the system art file. Paths go into the
// command lines in shell form, so no file name can change what the shell runs. The commands'
// output and status are not read: callers look for the files they should have produced, which
// is also how a missing or failing tool shows.
class ArtFileBridge {
public:
    explicit ArtFileBridge(const ArtworkLocations& locations);

    // The command lines, exposed so that their exact form can be checked.
    QByteArray copyCommand() const;
    QByteArray copyParameters() const;
    QByteArray unpackCommand() const;
    QByteArray repackCommand() const;

    // Throws MissingObject, running nothing, unless the art file is a regular file of at most
    // kMaxVolumeFileBytes.
    QCoro::Task<> copyArtFile() const;
    QCoro::Task<> unpack() const;
    QCoro::Task<> repack() const;

private:
    const ArtworkLocations& m_locations;
};
