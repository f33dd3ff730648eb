#include "ArtFileBridge.h"

#include "app/ArtworkLocations.h"
#include "platform/CommandRunner.h"
#include "platform/Platform.h"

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

QByteArray ArtFileBridge::unpackCommand() const
{
    const QByteArray temp = m_locations.desktopTemp().shellPath();
    return m_locations.artFileTool().shellPath() + " -d " + temp + "/SArtFile.bin " + temp + "/files";
}

QByteArray ArtFileBridge::repackCommand() const
{
    const QByteArray temp = m_locations.desktopTemp().shellPath();
    return m_locations.artFileTool().shellPath() + " -e " + temp + "/files " + temp + "/SArtFile_.bin ";
}

QCoro::Task<> ArtFileBridge::copyArtFile() const
{
    co_await platform().runner.run(copyCommand(), copyParameters());
}

QCoro::Task<> ArtFileBridge::unpack() const
{
    co_await platform().runner.run(unpackCommand());
}

QCoro::Task<> ArtFileBridge::repack() const
{
    co_await platform().runner.run(repackCommand());
}
