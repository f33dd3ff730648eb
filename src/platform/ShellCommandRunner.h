#pragma once

#include "CommandRunner.h"

// Feeds the command line to /bin/sh on its standard input, so every byte of a path reaches the
// shell exactly, whatever its encoding.
class ShellCommandRunner : public CommandRunner {
public:
    QCoro::Task<> run(QByteArray command, QByteArray parameters = {}) override;
};
