#include "ProgramRunner.h"

#include "UntilReadable.h"
#include "UniqueFd.h"

#include <QCoro/QCoroTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The process groups still running, in fixed slots that a signal handler can read: a handler may
// only touch lock-free atomics and call async-signal-safe functions such as kill().
std::array<std::atomic<pid_t>, 64> runningGroups{};

bool remember(pid_t group)
{
    for (auto& slot : runningGroups) {
        pid_t expected = 0;
        if (slot.compare_exchange_strong(expected, group))
            return true;
    }
    return false;
}

void forget(pid_t group)
{
    for (auto& slot : runningGroups) {
        pid_t expected = group;
        slot.compare_exchange_strong(expected, 0);
    }
}

void killAll()
{
    for (auto& slot : runningGroups) {
        if (const pid_t group = slot.exchange(0); group > 0)
            ::kill(-group, SIGKILL);
    }
}

constexpr int terminatingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void endCommandsAndDie(int signal)
{
    killAll();
    // SA_RESETHAND has restored the default action, so this ends the program as the signal
    // would have.
    ::raise(signal);
}

// Installed once, and only where nobody else has asked to handle the signal.
void installSignalHandlers()
{
    static const bool installed = [] {
        for (const int signal : terminatingSignals) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction action {};
            action.sa_handler = endCommandsAndDie;
            action.sa_flags = SA_RESETHAND;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

// Started with its own process group, standard input and output on /dev/null (the output is not
// read), standard error into errorPipe, and the signal state of a fresh program. 0 and the
// reason in startError when it did not start.
pid_t spawn(const QByteArray& program, const QList<QByteArray>& arguments, int errorPipe, int& startError)
{
    std::vector<QByteArray> owned{program};
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (QByteArray& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errorPipe >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorPipe, STDERR_FILENO);
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Its own group, so that ending it also ends whatever it started.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    startError = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return startError == 0 ? pid : 0;
}

// Waits for the child's end without blocking the event loop, reaps it, and gives its wait status.
QCoro::Task<int> reaped(pid_t pid)
{
    // A pidfd becomes readable once the process behind it has ended.
    const UniqueFd pidfd(int(::syscall(SYS_pidfd_open, pid, 0)));
    int status = 0;
    if (pidfd.valid()) {
        co_await untilReadable(pidfd.get());
    } else {
        // A kernel without pidfds: look again every few milliseconds.
        QTimer timer;
        timer.setInterval(std::chrono::milliseconds(20));
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0) {
            timer.start();
            co_await qCoro(&timer).waitForTimeout();
        }
        if (done == pid)
            co_return status;
    }
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    co_return status;
}

// Collects what a child writes to its standard error as it comes, without ever waiting: the
// first ProgramEnd::kErrorsKept bytes are kept, and everything is passed on to the program's own
// standard error, where it always went.
class ErrorCollector {
public:
    explicit ErrorCollector(UniqueFd readEnd)
        : m_fd(std::move(readEnd))
    {
        if (!m_fd.valid())
            return;
        ::fcntl(m_fd.get(), F_SETFL, ::fcntl(m_fd.get(), F_GETFL) | O_NONBLOCK);
        m_notifier = std::make_unique<QSocketNotifier>(qintptr(m_fd.get()), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { drain(); });
    }

    // Takes what is waiting now. A program that left a child of its own holding the pipe open is
    // not waited for.
    QByteArray finish()
    {
        drain();
        m_notifier.reset();
        return m_kept;
    }

private:
    void drain()
    {
        char block[4096];
        while (m_fd.valid()) {
            const ssize_t got = ::read(m_fd.get(), block, sizeof block);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                // At the end of the pipe the notifier would fire for ever.
                if (got == 0 && m_notifier)
                    m_notifier->setEnabled(false);
                return;
            }
            if (m_kept.size() < ProgramEnd::kErrorsKept)
                m_kept.append(block, std::min<qsizetype>(got, ProgramEnd::kErrorsKept - m_kept.size()));
            (void)!::write(STDERR_FILENO, block, size_t(got));
        }
    }

    UniqueFd m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_kept;
};

ProgramEnd endFrom(int status, QByteArray errors)
{
    ProgramEnd end;
    if (WIFEXITED(status))
        end.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    end.errors = std::move(errors);
    return end;
}

} // namespace

ProgramRunner::ProgramRunner()
{
    installSignalHandlers();
}

ProgramRunner::~ProgramRunner()
{
    // The program is quitting (or a test's runner goes): what this runner started ends with it.
    for (const pid_t group : *m_groups) {
        forget(group);
        ::kill(-group, SIGKILL);
    }
}

void ProgramRunner::endAllCommands()
{
    killAll();
}

QCoro::Task<ProgramEnd> ProgramRunner::run(QByteArray program, QList<QByteArray> arguments)
{
    int pipeEnds[2] = {-1, -1};
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        ProgramEnd end;
        end.startError = errno;
        co_return end;
    }
    UniqueFd writeEnd(pipeEnds[1]);
    ErrorCollector errors{UniqueFd(pipeEnds[0])};
    ProgramEnd notStarted;
    const pid_t pid = spawn(program, arguments, writeEnd.get(), notStarted.startError);
    if (pid == 0)
        co_return notStarted;
    // Only the child holds the write end now, so its end closes the pipe.
    writeEnd.close();
    if (!remember(pid)) {
        // More commands at once than can be tracked: run none that could outlive the program.
        ::kill(-pid, SIGKILL);
        const int status = co_await reaped(pid);
        co_return endFrom(status, errors.finish());
    }
    const auto groups = m_groups;
    groups->insert(pid);
    const int status = co_await reaped(pid);
    groups->erase(pid);
    forget(pid);
    co_return endFrom(status, errors.finish());
}
