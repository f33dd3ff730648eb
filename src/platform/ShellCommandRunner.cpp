#include "ShellCommandRunner.h"

#include <QCoro/QCoroProcess>
#include <QProcess>
#include <array>
#include <atomic>
#include <csignal>
#include <unistd.h>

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

} // namespace

ShellCommandRunner::ShellCommandRunner()
{
    installSignalHandlers();
}

ShellCommandRunner::~ShellCommandRunner()
{
    // The program is quitting (or a test's runner goes): what this runner started ends with it.
    for (const pid_t group : *m_groups) {
        forget(group);
        ::kill(-group, SIGKILL);
    }
}

void ShellCommandRunner::endAllCommands()
{
    killAll();
}

QCoro::Task<> ShellCommandRunner::run(QByteArray command, QByteArray parameters)
{
    QByteArray script = parameters.isEmpty() ? command : command + ' ' + parameters;
    script += '\n';
    QProcess shell;
    shell.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    shell.setStandardOutputFile(QProcess::nullDevice());
    // Its own group, so that ending it also ends whatever it started.
    shell.setChildProcessModifier([] { ::setpgid(0, 0); });
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-s")});
    auto process = qCoro(shell);
    if (!co_await process.waitForStarted())
        co_return;
    const pid_t group = pid_t(shell.processId());
    if (!remember(group)) {
        // More commands at once than can be tracked: run none that could outlive the program.
        ::kill(-group, SIGKILL);
        co_await process.waitForFinished(-1);
        co_return;
    }
    const auto groups = m_groups;
    groups->insert(group);
    shell.write(script);
    shell.closeWriteChannel();
    co_await process.waitForFinished(-1);
    groups->erase(group);
    forget(group);
}
