#pragma once

#include "platform/AuthorizationServices.h"
#include "platform/FileHandle.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>

class AuthorizationShell;

// How one job runs its privileged step: the command, the fixed wait after a successful start,
// whether a failure first shows its number, and whether the job's closing steps switch Timer1
// back on. The jobs pick a row; they never spell out the numbers themselves.
struct StepVariant {
    QByteArray command;
    std::chrono::milliseconds wait;
    bool showsErrorNumber;
    bool restartsTimer;
};

namespace StepVariants {
using namespace std::chrono_literals;
// Install login image on 10.7.4 and 10.8: the repacked art file.
inline const StepVariant ArtFileImage{"/bin/mv", 1000ms, true, true};
// Install login image on 10.5 to 10.7, and every version's login-image fallback.
inline const StepVariant PlainImage{"/bin/mv", 800ms, false, true};
inline const StepVariant Logo{"/bin/mv", 1000ms, true, false};
// The logo and no-logo fallbacks on 10.5 and 10.6.
inline const StepVariant LogoFallback10_56{"/bin/mv", 1000ms, false, true};
inline const StepVariant Restore{"/bin/cp", 800ms, false, true};
// The restore fallback of the 10.5 and 10.6 logo branch.
inline const StepVariant RestoreLogoFallback10_56{"/bin/cp", 1000ms, false, true};
inline const StepVariant NoLogo{"/bin/mv", 1000ms, true, false};
} // namespace StepVariants

// What a job's branch has computed for its step. The job keeps it outside its error trap, so
// that the missing-object fallback retries the step with exactly what was known.
struct StepPlan {
    FileHandle source;
    FileHandle destination; // the system file, or the system folder that receives the source
    FileHandle staged;      // deleted when the step fails; empty when nothing may be deleted
    bool isComplete() const { return !source.isEmpty() && !destination.isEmpty(); }
};

enum class StepOutcome {
    Done,          // the new file is in place: the command ended well, or the system file was found
                   // to hold the new bytes after all (with a message where something went wrong)
    Cancelled,     // the user dismissed the password dialog: no message
    Failed,        // refused or not started: the messages were shown
    CommandFailed, // the command failed or has not ended, or the system file's state is unknown:
                   // its message was shown; the window stays as before the job
    Skipped,       // nothing to run: a fallback without a source or destination, or a branch
                   // that stopped before its step and said why
    NotKept,       // the file the step would replace could not be kept first: it was said, and
                   // nothing was run
};

// The longest the step waits, after its fixed wait, for the command to end. The closing steps
// read the file the command put in place, which a slow disk may take longer to finish.
inline constexpr std::chrono::milliseconds kCommandEndLimit{30000};

// One privileged step: the command with "-f", the source as its exact native path bytes and the
// destination as its path inside the volume, through the window's channel; then the fixed wait
// and the wait for the command's end, or the failure messages and the deletion of the staged
// file. A folder destination is named with the file it receives, so that the launcher is asked
// for exactly the file that changes and the password dialog names it. A destination on a
// read-only file system is reported instead, before any password is asked, and nothing is run.
QCoro::Task<StepOutcome> runPrivilegedStep(AuthorizationShell& shell, StepVariant variant, StepPlan plan);

// The fallback's step: as runPrivilegedStep, but skipped when the body never computed a source
// or destination (a move of empty paths could only fail with a misleading "Wrong password."),
// or when the source is not there (a move or copy of nothing could only ask for a password and
// then change nothing).
QCoro::Task<StepOutcome> retryPrivilegedStep(AuthorizationShell& shell, StepVariant variant, StepPlan plan);

// A job body under the missing-object trap. A MissingObject thrown by body stops it and runs
// fallback with the plan as body left it; the fallback chooses its branch again, retries the
// step and runs the closing steps. Any other error passes through and ends the job at once.
using PlannedSteps = std::function<QCoro::Task<>(StepPlan&)>;
QCoro::Task<> runWithMissingObjectFallback(PlannedSteps body, PlannedSteps fallback);
