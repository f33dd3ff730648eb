#pragma once

#include <QString>

// How a job ended. The job has already said so to the person; a front end reads this to close
// up after it, and the command line to choose its exit status.
struct JobOutcome {
    enum class Kind {
        Done,        // the system file was replaced, or nothing was asked of it (no page to work on)
        Cancelled,   // the person dismissed the password dialog
        Declined,    // the person answered a question with no
        Refused,     // the system refused the password or the launcher refused the command
        Failed,      // a step ran and failed; cause says why
        NotPrepared, // nothing was run: the staged file, the tool, the backup or the volume was not fit
        Ended,       // a preview failed and the program has ended
    };

    Kind kind = Kind::Done;
    QString cause;

    static JobOutcome done() { return {}; }
    static JobOutcome of(Kind kind, QString cause = {}) { return {kind, std::move(cause)}; }
    bool isDone() const { return kind == Kind::Done; }
};
