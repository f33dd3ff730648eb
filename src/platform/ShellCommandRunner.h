#pragma once

#include "CommandRunner.h"

#include <memory>
#include <set>
#include <sys/types.h>

// Feeds the command line to /bin/sh on its standard input, so every byte of a path reaches the
// shell exactly, whatever its encoding.
//
// Each shell runs in a process group of its own, which never outlives the program: the groups
// still running are ended when the runner goes (the program quits), and when the program is
// ended by a terminating signal it can catch.
class ShellCommandRunner : public CommandRunner {
public:
    ShellCommandRunner();
    ~ShellCommandRunner() override;
    ShellCommandRunner(const ShellCommandRunner&) = delete;
    ShellCommandRunner& operator=(const ShellCommandRunner&) = delete;

    QCoro::Task<> run(QByteArray command, QByteArray parameters = {}) override;

    // Kills every process group a runner has started that is still running.
    static void endAllCommands();

private:
    // The groups this runner started that are still running. Shared with each running command, so
    // a command that ends after its runner has gone touches nothing that is gone.
    std::shared_ptr<std::set<pid_t>> m_groups = std::make_shared<std::set<pid_t>>();
};
