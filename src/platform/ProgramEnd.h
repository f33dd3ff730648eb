#pragma once

#include <QByteArray>
#include <QString>

// How a program run without elevation ended: whether it started at all, its exit status or the
// signal that ended it, and the start of what it wrote to its standard error.
struct ProgramEnd {
    // The most of a program's standard error that is kept; the rest is read and passed on only.
    static constexpr qsizetype kErrorsKept = 4096;

    int startError = 0; // errno of a start that failed; 0 once the program ran
    int exitStatus = -1; // its exit status when it exited, otherwise -1
    int signal = 0;      // the signal that ended it, otherwise 0
    QByteArray errors;   // at most kErrorsKept bytes of its standard error

    bool started() const { return startError == 0; }
    bool succeeded() const { return started() && exitStatus == 0 && signal == 0; }

    // For a message, why a program that did not succeed failed: its own last words on standard
    // error where it gave any, and how it ended ("exit status 3", "ended by signal 9, Killed",
    // "could not be started: No such file or directory").
    QString cause() const;
};
