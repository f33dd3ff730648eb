#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

class ArtworkLocations;

// Runs the bundled art-file tool on the working copy of the system art file. Paths go into the
// command lines in shell form, so no file name can change what the shell runs. The commands'
// output and status are not read: callers look for the files they should have produced.
class ArtFileBridge {
public:
    explicit ArtFileBridge(const ArtworkLocations& locations);

    QByteArray copyCommand() const;       // cp ART-FILE, with the staging folder as parameter
    QByteArray copyParameters() const;
    QByteArray unpackCommand() const;     // TOOL -d TEMP/SArtFile.bin TEMP/files
    QByteArray repackCommand() const;     // TOOL -e TEMP/files TEMP/SArtFile_.bin (trailing blank)

    QCoro::Task<> copyArtFile() const;
    QCoro::Task<> unpack() const;
    QCoro::Task<> repack() const;

private:
    const ArtworkLocations& m_locations;
};
