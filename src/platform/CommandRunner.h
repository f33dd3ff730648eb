#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

// Runs a program without elevation and resumes when it has ended. No shell is involved: every
// argument reaches the program as one argument with exactly its bytes, whatever characters or
// encoding a path holds. Output and exit status are deliberately not reported: callers check
// for the files the program should have produced.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // A program without a slash is looked up in PATH.
    virtual QCoro::Task<> run(QByteArray program, QList<QByteArray> arguments) = 0;
};
