#pragma once

#include "ProgramEnd.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

// Runs a program without elevation and resumes when it has ended. No shell is involved: every
// argument reaches the program as one argument with exactly its bytes, whatever characters or
// encoding a path holds. Its standard output is not read; how it ended, and the start of its
// standard error, come back, so that a caller can tell a failure and its cause. Callers still
// check for the files the program should have produced: a tool may exit 0 without them.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // A program without a slash is looked up in PATH.
    virtual QCoro::Task<ProgramEnd> run(QByteArray program, QList<QByteArray> arguments) = 0;
};
