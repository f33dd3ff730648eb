#include "SystemFileCheck.h"

#include "platform/OffThread.h"
#include "platform/Sha256.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <unistd.h>

namespace {

constexpr qsizetype kPieceBytes = 256 * 1024;

// Stands for "no file there", which a digest can never be.
const QByteArray kMissing = QByteArrayLiteral("missing");

// The content's digest; kMissing when nothing is there; empty when it cannot be read.
QByteArray digestOf(const FileHandle& file)
{
    if (file.isEmpty())
        return {};
    if (!file.exists())
        return kMissing;
    const int fd = file.openForReading();
    if (fd < 0)
        return {};
    QFile input;
    if (!input.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    // A piece at a time: nothing bounds a system file's size here.
    Sha256 hash;
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = input.read(piece.data(), piece.size());
        if (got < 0)
            return {};
        if (got == 0)
            return hash.result();
        hash.add(QByteArrayView(piece.constData(), got));
    }
}

QCoro::Task<QByteArray> digestOffThread(FileHandle file)
{
    QFuture<QByteArray> digest = offThread<QByteArray>([file] { return digestOf(file); });
    co_return co_await digest;
}

} // namespace

QCoro::Task<SystemFileCheck> SystemFileCheck::before(FileHandle destination, FileHandle source)
{
    SystemFileCheck check;
    if (!destination.isEmpty() && !source.isEmpty() && destination.isFolder())
        check.m_target = destination.child(source.nativePath().filename());
    else
        check.m_target = destination;
    check.m_before = co_await digestOffThread(check.m_target);
    check.m_new = co_await digestOffThread(source);
    co_return check;
}

QCoro::Task<SystemFileCheck::State> SystemFileCheck::now() const
{
    const QByteArray current = co_await digestOffThread(m_target);
    if (current.isEmpty())
        co_return State::Unknown;
    // The new content first: a step that installs what was there already has done its work.
    if (current == m_new && m_new != kMissing)
        co_return State::NewInPlace;
    if (current == m_before)
        co_return State::Unchanged;
    co_return State::Unknown;
}
