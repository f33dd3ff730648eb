#pragma once

#include "CommandRunner.h"

#include <memory>
#include <set>
#include <sys/types.h>

// Starts the program directly from its argument vector, so that no byte of a path is ever read
// by a shell.
//
// Each program runs in a process group of its own, which never outlives the program: the groups
// still running are ended when the runner goes (the program quits), and when the program is
// ended by a terminating signal it can catch.
class ProgramRunner : public CommandRunner {
public:
    ProgramRunner();
    ~ProgramRunner() override;
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    QCoro::Task<ProgramEnd> run(QByteArray program, QList<QByteArray> arguments) override;

    // Kills every process group a runner has started that is still running.
    static void endAllCommands();

private:
    // The groups this runner started that are still running. Shared with each running command, so
    // a command that ends after its runner has gone touches nothing that is gone.
    std::shared_ptr<std::set<pid_t>> m_groups = std::make_shared<std::set<pid_t>>();
};
