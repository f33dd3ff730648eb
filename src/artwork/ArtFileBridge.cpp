#include "ArtFileBridge.h"

#include "app/ArtworkLocations.h"
#include "platform/CommandRunner.h"
#include "platform/MissingObject.h"
#include "platform/Platform.h"
#include "platform/WorkStages.h"

#include <QFile>

namespace {

QByteArray inFolder(const QByteArray& folder, const QString& name)
{
    return folder + '/' + QFile::encodeName(name);
}

QCoro::Task<> runCommand(QList<QByteArray> command)
{
    const QByteArray program = command.takeFirst();
    co_await platform().runner.run(program, command);
}

} // namespace

ArtFileBridge::ArtFileBridge(const ArtworkLocations& locations)
    : m_locations(locations)
{
}

QList<QByteArray> ArtFileBridge::copyCommand() const
{
    return {"cp", m_locations.imageFile().commandPath(), m_locations.desktopTemp().commandPath()};
}

QList<QByteArray> ArtFileBridge::unpackCommand() const
{
    const QByteArray temp = m_locations.desktopTemp().commandPath();
    return {m_locations.artFileTool().commandPath(), "-d", inFolder(temp, WorkingNames::ArtFile),
            inFolder(temp, WorkingNames::Files)};
}

QList<QByteArray> ArtFileBridge::repackCommand() const
{
    const QByteArray temp = m_locations.desktopTemp().commandPath();
    return {m_locations.artFileTool().commandPath(), "-e", inFolder(temp, WorkingNames::Files),
            inFolder(temp, WorkingNames::RepackedArtFile)};
}

QCoro::Task<> ArtFileBridge::copyArtFile() const
{
    // cp would copy a device until the disk is full and wait on a FIFO for ever.
    if (!m_locations.imageFile().isRegularFile(kMaxVolumeFileBytes))
        throw MissingObject("the system art file is not a regular file of a sane size");
    QList<QByteArray> command = copyCommand();
    co_await runCommand(std::move(command));
}

QCoro::Task<> ArtFileBridge::unpack() const
{
    QList<QByteArray> command = unpackCommand();
    co_await runCommand(std::move(command));
}

QCoro::Task<> ArtFileBridge::repack() const
{
    const WorkStages::Scope stage(WorkStages::Repack);
    QList<QByteArray> command = repackCommand();
    co_await runCommand(std::move(command));
}
