#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>

// Runs a command line through /bin/sh without elevation and resumes when it has ended.
// Output and exit status are deliberately not reported: callers check for the files the
// command should have produced.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Runs command, followed by a blank and parameters when parameters is not empty.
    virtual QCoro::Task<> run(QByteArray command, QByteArray parameters = {}) = 0;
};
