#include "LauncherAuthorization.h"

#include "privileged/launcher/LauncherProtocol.h"
#include "privileged/launcher/QuotedPath.h"

#include <QCoro/QCoroTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace std::chrono_literals;

namespace {

// Root changes anything, and a volume whose root folder the user owns is the user's to change.
bool changedWithoutElevation(const std::filesystem::path& root)
{
    struct stat info {};
    return ::geteuid() == 0 || (::stat(root.c_str(), &info) == 0 && info.st_uid == ::getuid());
}

// pkexec's statuses for a dismissed dialog and for a refusal or a missing agent.
constexpr int kElevatorCancelled = 126;
constexpr int kElevatorRefused = 127;
constexpr auto kExitPoll = 20ms;

// A started child with its standard output (a pipe), standard input (a socket, so that writing
// after the child has gone fails instead of raising SIGPIPE) and standard error (a pipe whose
// bytes are passed on to the program's own standard error).
class Child {
public:
    ~Child()
    {
        closeAll();
        if (m_pid > 0 && !m_reaped) {
            // The command runs on to its end; a thread collects it so it leaves no zombie.
            std::thread([pid = m_pid] { ::waitpid(pid, nullptr, 0); }).detach();
        }
    }

    int spawn(const std::vector<QByteArray>& argv)
    {
        int out[2], err[2], in[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return errno;
        if (::pipe2(err, O_CLOEXEC) != 0) {
            const int saved = errno;
            ::close(out[0]), ::close(out[1]);
            return saved;
        }
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) {
            const int saved = errno;
            ::close(out[0]), ::close(out[1]), ::close(err[0]), ::close(err[1]);
            return saved;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        std::vector<char*> pointers;
        for (const QByteArray& argument : argv)
            pointers.push_back(const_cast<char*>(argument.constData()));
        pointers.push_back(nullptr);
        const int result = ::posix_spawnp(&m_pid, pointers[0], &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]), ::close(err[1]), ::close(in[1]);
        m_out = out[0], m_err = err[0], m_in = in[0];
        if (result != 0) {
            m_pid = -1;
            closeAll();
            return result;
        }
        for (int fd : {m_out, m_err, m_in})
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        return 0;
    }

    // Reads like fread on a non-blocking stream: until size bytes, nothing ready, or the end.
    qint64 read(char* data, qint64 size)
    {
        passOnErrors();
        qint64 total = 0;
        while (m_out >= 0 && total < size) {
            const ssize_t got = ::read(m_out, data + total, size_t(size - total));
            if (got > 0) {
                total += got;
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                // A read error other than "nothing ready" cannot be recovered from on a pipe;
                // it counts as the end of the output.
                if (got == 0 || errno != EAGAIN)
                    m_eof = true;
                break;
            }
        }
        return total;
    }

    bool atEnd() const { return m_eof; }

    void write(const QByteArray& data)
    {
        if (m_in >= 0)
            (void)::send(m_in, data.constData(), size_t(data.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    void closeAll()
    {
        passOnErrors();
        for (int* fd : {&m_out, &m_err, &m_in}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

    // The exit status once the child has ended; -1 while it runs, -2 when it was killed.
    int tryReap()
    {
        if (m_pid <= 0)
            return -2;
        if (!m_reaped) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == 0)
                return -1;
            m_reaped = true;
            m_status = done == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            m_signal = done == m_pid && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        return m_status;
    }

    // The signal that ended the child, once reaped; 0 when it exited or was not seen to end.
    int signal() const { return m_signal; }

    // What the child wrote to its standard error, up to a limit; it is passed on as it comes.
    QByteArray errors()
    {
        passOnErrors();
        return m_errors;
    }

private:
    void passOnErrors()
    {
        char block[4096];
        while (m_err >= 0) {
            const ssize_t got = ::read(m_err, block, sizeof block);
            if (got <= 0)
                break;
            if (m_errors.size() < 8192)
                m_errors.append(block, got);
            (void)!::write(STDERR_FILENO, block, size_t(got));
        }
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    int m_in = -1;
    bool m_eof = false;
    bool m_reaped = false;
    int m_status = -1;
    int m_signal = 0;
    QByteArray m_errors;
};

CommandEnd endOf(int status, int signal, QByteArray reason)
{
    using namespace LauncherProtocol;
    // A launcher that was killed wrote nothing about it: the signal is the only account there is.
    if (signal > 0) {
        if (!reason.isEmpty() && !reason.endsWith('\n'))
            reason += '\n';
        // The signal's own name, the same in every locale, where the C library knows it.
        const char* name = ::sigabbrev_np(signal);
        reason += "the launcher was ended by signal " + QByteArray::number(signal);
        if (name)
            reason += QByteArray(" (SIG") + name + ")";
    }
    switch (status) {
    case kDone:
        return {true, CommandFailure::None, std::move(reason)};
    case kReadOnly:
        return {true, CommandFailure::ReadOnly, std::move(reason)};
    case kNoSpace:
        return {true, CommandFailure::NoSpace, std::move(reason)};
    case kPermission:
        return {true, CommandFailure::Permission, std::move(reason)};
    case kInputOutput:
        return {true, CommandFailure::InputOutput, std::move(reason)};
    default:
        // kFailed, a status of nobody's making, or a launcher that was killed.
        return {true, CommandFailure::Other, std::move(reason)};
    }
}

class ChildStream : public PrivilegedStream {
public:
    explicit ChildStream(std::unique_ptr<Child> child) : m_child(std::move(child)) {}
    ~ChildStream() override { close(); }

    void setNonBlocking() override {} // the pipe was made non-blocking at the start
    qint64 read(char* data, qint64 size) override { return m_closed ? 0 : m_child->read(data, size); }
    bool atEnd() const override { return m_closed || m_child->atEnd(); }
    void write(const QByteArray& data) override
    {
        if (!m_closed)
            m_child->write(data);
    }
    // The pipes close; the child stays known, so that its exit status can still be waited for.
    void close() override
    {
        m_child->closeAll();
        m_closed = true;
    }
    QCoro::Task<CommandEnd> waitForEnd(std::chrono::milliseconds limit) override
    {
        int status = -1;
        for (auto waited = 0ms; (status = m_child->tryReap()) == -1; waited += kExitPoll) {
            if (waited >= limit)
                co_return CommandEnd{false, CommandFailure::None, {}};
            co_await QCoro::sleepFor(kExitPoll);
        }
        co_return endOf(status, m_child->signal(), m_child->errors());
    }

private:
    std::unique_ptr<Child> m_child;
    bool m_closed = false;
};

} // namespace

LauncherAuthorization::LauncherAuthorization(std::filesystem::path launcher, QString elevator, RootSource root,
                                             bool ownedRunsDirectly)
    : m_launcher(QByteArray::fromStdString(launcher.native()))
    , m_elevator(QFile::encodeName(elevator))
    , m_root(std::move(root))
    , m_ownedRunsDirectly(ownedRunsDirectly)
{
}

LauncherAuthorization::LauncherAuthorization(const QString& launcher, QString elevator, const std::filesystem::path& root)
    : LauncherAuthorization(std::filesystem::path(launcher.toStdString()), std::move(elevator), [root] { return root; })
{
}

OSStatus LauncherAuthorization::create(AuthorizationRef* reference)
{
    // polkit keeps no reference between commands; the number only tells calls apart.
    *reference = ++m_lastReference;
    return AuthorizationStatus::Success;
}

void LauncherAuthorization::free(AuthorizationRef) {}

QCoro::Task<ExecuteResult> LauncherAuthorization::executeWithPrivileges(AuthorizationRef, QByteArray tool,
                                                                        const char* const* arguments)
{
    // pkexec starts its command in root's home, so a relative root would name another folder.
    const std::filesystem::path root = std::filesystem::absolute(m_root());
    const bool elevated = !m_elevator.isEmpty() && !(m_ownedRunsDirectly && changedWithoutElevation(root));
    // Copied before the first wait: the caller's vector only has to live until then.
    std::vector<QByteArray> argv;
    if (elevated)
        argv.push_back(m_elevator);
    argv.push_back(m_launcher);
    argv.push_back(LauncherProtocol::kRootOption);
    // The prompt shows the command line as it is: every path goes in its quoted form, which
    // shows its exact bytes and cannot pass for more than one argument.
    const auto quoted = [](std::string_view path) { return QByteArray::fromStdString(QuotedPath::quoted(path)); };
    argv.push_back(quoted(root.native()));
    argv.push_back(tool);
    for (const char* const* argument = arguments; *argument; ++argument)
        argv.push_back(std::string_view(*argument) == "-f" ? QByteArray(*argument) : quoted(*argument));

    auto child = std::make_unique<Child>();
    if (child->spawn(argv) != 0)
        co_return ExecuteResult{AuthorizationStatus::ToolExecuteFailure, nullptr};

    // Waits without blocking while the agent asks for the password; the window goes on.
    char first = 0;
    for (;;) {
        if (child->read(&first, 1) == 1)
            break;
        if (child->atEnd())
            break;
        co_await QCoro::sleepFor(kExitPoll);
    }
    if (!child->atEnd() && first == LauncherProtocol::kMarker)
        co_return ExecuteResult{AuthorizationStatus::Success, std::make_unique<ChildStream>(std::move(child))};

    int status = -1;
    while ((status = child->tryReap()) == -1)
        co_await QCoro::sleepFor(kExitPoll);
    child->closeAll();
    OSStatus result = AuthorizationStatus::Internal;
    if (status == LauncherProtocol::kRefused)
        result = AuthorizationStatus::ToolRefused;
    else if (elevated && status == kElevatorCancelled)
        result = AuthorizationStatus::Canceled;
    else if (elevated && status == kElevatorRefused)
        result = child->errors().contains("No authentication agent") ? AuthorizationStatus::InteractionNotAllowed
                                                                      : AuthorizationStatus::Denied;
    co_return ExecuteResult{result, nullptr};
}
