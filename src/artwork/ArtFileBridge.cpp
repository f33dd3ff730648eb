#include "ArtFileBridge.h"

#include "app/ArtworkLocations.h"
#include "platform/CommandRunner.h"
#include "platform/MissingObject.h"
#include "platform/Platform.h"
#include "platform/WorkStages.h"

ArtFileBridge::ArtFileBridge(const ArtworkLocations& locations)
    : m_locations(locations)
{
}

QByteArray ArtFileBridge::copyCommand() const
{
    return "cp " + m_locations.imageFile().shellPath();
}

QByteArray ArtFileBridge::copyParameters() const
{
    return m_locations.desktopTemp().shellPath();
}

// The fixed names are plain letters, so they need no quoting of their own.
QByteArray ArtFileBridge::unpackCommand() const
{
    const QByteArray temp = m_locations.desktopTemp().shellPath();
    return m_locations.artFileTool().shellPath() + " -d " + temp + '/' + WorkingNames::ArtFile.toUtf8() + ' '
           + temp + '/' + WorkingNames::Files.toUtf8();
}

QByteArray ArtFileBridge::repackCommand() const
{
    const QByteArray temp = m_locations.desktopTemp().shellPath();
    return m_locations.artFileTool().shellPath() + " -e " + temp + '/' + WorkingNames::Files.toUtf8() + ' '
           + temp + '/' + WorkingNames::RepackedArtFile.toUtf8() + ' ';
}

QCoro::Task<> ArtFileBridge::copyArtFile() const
{
    // cp would copy a device until the disk is full and wait on a FIFO for ever.
    if (!m_locations.imageFile().isRegularFile(kMaxVolumeFileBytes))
        throw MissingObject("the system art file is not a regular file of a sane size");
    const QByteArray command = copyCommand();
    co_await platform().runner.run(command, copyParameters());
}

QCoro::Task<> ArtFileBridge::unpack() const
{
    co_await platform().runner.run(unpackCommand());
}

QCoro::Task<> ArtFileBridge::repack() const
{
    const WorkStages::Scope stage(WorkStages::Repack);
    co_await platform().runner.run(repackCommand());
}
