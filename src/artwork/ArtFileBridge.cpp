/*
 * Builds the argument vectors that copy the system art file into the staging folder and that
 * unpack and repack it with the art-file tool, then runs each through the platform's command
 * runner. A step succeeds only when its command succeeded and the file or folder it should make
 * exists. The steps must run in order: unpack reads the copy, and repack reads the unpacked Files
 * folder.
 */
#include "ArtFileBridge.h"

#include "app/ArtworkLocations.h"
#include "platform/CommandRunner.h"
#include "platform/FileHandle.h"
#include "platform/MissingObject.h"
#include "platform/Platform.h"
#include "platform/WorkStages.h"

#include <QFile>

namespace {

// The name is turned into local file-name bytes, so it joins the folder's command bytes as raw
// bytes, e.g. "/tmp/x" and "Files" give "/tmp/x/Files".
QByteArray inFolder(const QByteArray& folder, const QString& name)
{
    return folder + '/' + QFile::encodeName(name);
}

// Empty when the command succeeded and left its product; otherwise what went wrong, after what.
QCoro::Task<QString> runCommand(QList<QByteArray> command, QString step, FileHandle product)
{
    // The program is run apart from its arguments; every builder here gives at least three
    // entries.
    const QByteArray program = command.takeFirst();
    const ProgramEnd end = co_await platform().runner.run(program, command);
    if (!end.succeeded())
        co_return step + QStringLiteral(": ") + end.cause() + u'.';
    // An empty product handle counts as failure, not as success, and the message then says "file".
    if (product.isEmpty() || !product.exists()) {
        const QString what = product.isEmpty() ? QStringLiteral("file") : product.displayPath();
        co_return step + QStringLiteral(": it ended without error but wrote no ") + what + u'.';
    }
    co_return QString();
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
    // The tool gets -d, the copied art file, then the folder it unpacks into.
    return {m_locations.artFileTool().commandPath(), "-d", inFolder(temp, WorkingNames::ArtFile),
            inFolder(temp, WorkingNames::Files)};
}

QList<QByteArray> ArtFileBridge::repackCommand() const
{
    const QByteArray temp = m_locations.desktopTemp().commandPath();
    // The reverse of unpackCommand: -e, the Files folder, then the new art file's path.
    return {m_locations.artFileTool().commandPath(), "-e", inFolder(temp, WorkingNames::Files),
            inFolder(temp, WorkingNames::RepackedArtFile)};
}

QCoro::Task<QString> ArtFileBridge::copyArtFile() const
{
    // cp would copy a device until the disk is full and wait on a FIFO for ever.
    if (!m_locations.imageFile().isRegularFile(kMaxVolumeFileBytes))
        throw MissingObject("the system art file is not a regular file of a sane size");
    QList<QByteArray> command = copyCommand();
    const FileHandle temp = m_locations.desktopTemp();
    const QString step = QStringLiteral("The system art file could not be copied into ") + temp.displayPath();
    // runCommand takes its arguments by value, so the task keeps its own copies while it waits on
    // the command.
    QCoro::Task<QString> running = runCommand(std::move(command), step, temp.child(WorkingNames::ArtFile));
    co_return co_await std::move(running);
}

QCoro::Task<QString> ArtFileBridge::unpack() const
{
    QList<QByteArray> command = unpackCommand();
    const QString step = QStringLiteral("The art-file tool could not unpack the system art file");
    // Success is judged by the unpacked entries being present.
    QCoro::Task<QString> running = runCommand(std::move(command), step, m_locations.unpackedEntries());
    co_return co_await std::move(running);
}

QCoro::Task<QString> ArtFileBridge::repack() const
{
    // The scope lasts until this coroutine returns, so it covers the whole tool run.
    const WorkStages::Scope stage(WorkStages::Repack);
    QList<QByteArray> command = repackCommand();
    const QString step = QStringLiteral("The art-file tool could not pack the new art file");
    QCoro::Task<QString> running = runCommand(std::move(command), step, m_locations.repackedArtFile());
    co_return co_await std::move(running);
}
