#pragma once

#include "privileged/PrivilegedStep.h"
#include "session/JobOutcome.h"

#include <QCoro/QCoroTask>

class JobView;
class VolumeSession;

// The logo's install, shared by the install job on the logo tab and the no-logo job: MyLogo
// written as PNG to the logo staging file (under the system file's name, also ".tif"), then
// moved over the system's logo file. Both jobs run exactly these steps, closing steps included.
namespace LogoInstall {

// Each sets result to how the job ended.

// The body, on the logo tab only; nothing runs for a tab or code without a logo branch.
QCoro::Task<> run(VolumeSession& session, JobView& view, StepPlan& plan, StepVariant variant, JobOutcome& result);
// The missing-object fallback: the branch chosen again, the move retried with what run() had
// computed, then the closing steps. 10.5 and 10.6 show no error number here and switch Timer1
// back on.
QCoro::Task<> fallback(VolumeSession& session, JobView& view, StepPlan& plan, JobOutcome& result);

} // namespace LogoInstall
