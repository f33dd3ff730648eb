#include "AuthorizationShell.h"

#include "platform/Platform.h"
#include "platform/Scheduler.h"

#include <vector>

namespace {
constexpr qint64 kChunk = 1024;
}

AuthorizationShell::AuthorizationShell(AuthorizationServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
}

AuthorizationShell::~AuthorizationShell()
{
    Destructor();
    // Closing detaches from a command that still runs; it is never killed half-way.
    if (file)
        file->close();
}

QCoro::Task<bool> AuthorizationShell::AuthorizeAndExecute(QByteArray toolPath, QList<QByteArray> arguments)
{
    // The arguments are this call's own NUL-terminated copies, which live until it returns; the
    // last slot stays the terminator. QByteArray keeps a NUL after its bytes, and a name with a
    // NUL inside cannot name a file, so it is cut there as the C string would be.
    std::vector<const char*> vector(arguments.size() + 1, nullptr);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        vector[size_t(i)] = arguments[i].constData();
        co_await platform().scheduler.yield();
    }

    if (authRef == 0) {
        const OSStatus created = m_services.create(&authRef);
        if (created != AuthorizationStatus::Success) {
            authRef = 0;
            errNum = created;
            co_return false;
        }
    }

    ExecuteResult result = co_await m_services.executeWithPrivileges(authRef, toolPath, vector.data());
    if (result.status != AuthorizationStatus::Success || !result.stream) {
        // A cancel reads as 0; a "success" without a stream is a failure all the same.
        if (result.status == AuthorizationStatus::Canceled)
            errNum = 0;
        else if (result.status == AuthorizationStatus::Success)
            errNum = AuthorizationStatus::Internal;
        else
            errNum = result.status;
        co_return false;
    }
    // A stream still open from an earlier command (its end not yet polled because Timer1 was
    // off) is closed rather than overwritten, so neither its descriptor nor its child leaks.
    if (file)
        file->close();
    file = std::move(result.stream);
    m_lastCommand = file;
    file->setNonBlocking();
    IsLive = true;
    errNum = 0;
    co_return true;
}

void AuthorizationShell::Poll()
{
    char scratch[kChunk];
    if (IsLive) {
        // No yield between reads: this runs on the event loop and only takes the bytes already
        // waiting, so it cannot stall the window.
        for (;;) {
            const qint64 got = file->read(scratch, kChunk);
            if (got > 0)
                buffer.append(scratch, got);
            if (got < kChunk)
                break;
        }
        if (file->atEnd()) {
            file->close();
            file.reset();
            emit Completed(this);
            IsLive = false;
        }
    }
    if (!buffer.isEmpty())
        emit DataAvailable(this);
}

QByteArray AuthorizationShell::ReadAll()
{
    QByteArray taken;
    taken.swap(buffer);
    return taken;
}

void AuthorizationShell::Destructor()
{
    if (authRef != 0) {
        m_services.free(authRef);
        authRef = 0;
    }
}

void AuthorizationShell::Write(const QByteArray& text)
{
    if (IsLive && file)
        file->write(text);
}

void AuthorizationShell::WriteLine(const QByteArray& text)
{
    Write(text + '\n');
}

QCoro::Task<CommandEnd> AuthorizationShell::waitForCommandEnd(std::chrono::milliseconds limit)
{
    if (!m_lastCommand)
        co_return CommandEnd{};
    const std::shared_ptr<PrivilegedStream> command = m_lastCommand;
    co_return co_await command->waitForEnd(limit);
}
