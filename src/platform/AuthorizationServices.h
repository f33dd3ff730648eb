#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QtGlobal>
#include <chrono>
#include <memory>

// Why a command that had started failed. Each one leaves the system file as it was.
enum class CommandFailure { None, ReadOnly, NoSpace, Permission, InputOutput, Other };

// How a started command ended, as far as a step waiting for it can tell.
struct CommandEnd {
    bool ended = true; // false: still running when the wait's limit passed
    CommandFailure failure = CommandFailure::None;
    QByteArray reason; // the command's own words on its standard error
};

// The pipe to a command started with administrator rights: its standard output to read and its
// standard input to write. Mirrors the C library's stream calls on that pipe.
class PrivilegedStream {
public:
    virtual ~PrivilegedStream() = default;
    // fileno + fcntl(F_SETFL, O_NONBLOCK): reads never wait from then on.
    virtual void setNonBlocking() = 0;
    // fread: up to size bytes; 0 when nothing is ready.
    virtual qint64 read(char* data, qint64 size) = 0;
    // feof: true once the command has closed its output and everything was read.
    virtual bool atEnd() const = 0;
    // fwrite: the result is ignored and nothing is flushed, as on the Mac.
    virtual void write(const QByteArray& data) = 0;
    // fclose. The command itself runs on to its end.
    virtual void close() = 0;
    // For a job's step, which reports a failed command and whose closing steps read the file the
    // command put in place: resumes once the command has ended or the limit has passed, and
    // tells how it ended. Reads nothing, so the stream's end stays for the next read; works
    // after close() too.
    virtual QCoro::Task<CommandEnd> waitForEnd(std::chrono::milliseconds limit) = 0;
};

using AuthorizationRef = quintptr;
using OSStatus = qint32;

namespace AuthorizationStatus {
constexpr OSStatus Success = 0;
constexpr OSStatus Denied = -60005;            // refused or failed authentication
constexpr OSStatus Canceled = -60006;          // the user dismissed the password dialog
constexpr OSStatus InteractionNotAllowed = -60007; // no agent could ask for the password
constexpr OSStatus Internal = -60008;          // ended before starting the command, reason unknown
constexpr OSStatus ToolExecuteFailure = -60031; // the elevation tool or the launcher did not start
constexpr OSStatus ToolRefused = -60032;        // the launcher refused the command line
} // namespace AuthorizationStatus

struct ExecuteResult {
    OSStatus status = AuthorizationStatus::Internal;
    std::unique_ptr<PrivilegedStream> stream; // set exactly when status is Success
};

// The Security framework's authorization services: create a reference, start a tool with
// administrator rights from a path and a NULL-terminated argument vector, free the reference.
// Asking for the password happens inside executeWithPrivileges, which is awaited, so that the
// window goes on painting and Timer1 goes on ticking meanwhile.
class AuthorizationServices {
public:
    virtual ~AuthorizationServices() = default;
    virtual OSStatus create(AuthorizationRef* reference) = 0;
    virtual QCoro::Task<ExecuteResult> executeWithPrivileges(AuthorizationRef reference, QByteArray tool,
                                                             const char* const* arguments) = 0;
    virtual void free(AuthorizationRef reference) = 0;
};
