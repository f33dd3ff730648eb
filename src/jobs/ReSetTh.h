#pragma once

#include "session/JobOutcome.h"

#include <QString>

#include <QCoro/QCoroTask>

class JobView;
class VolumeSession;

// Puts the system's own login image or logo back, by the tab shown: one privileged copy of the
// first-run backup over the system file, then the current preview redrawn. A backup that is
// missing or not a file, or that was taken from another volume, is reported before any password
// is asked, and nothing is copied. A backup of another build of this volume's system (taken
// before an update) is put back only when the person chooses it, unless the system file is still
// what that build had.
// Pfad, PfadLogo, MyLogo and the new-picture previews stay as they were.
QCoro::Task<JobOutcome> ReSetTh(VolumeSession& session, JobView& view);

// The button of the question before another build's backup is put back; the command line's
// --from BUILD answers exactly this one.
QString restoreOtherBuildAccept(const QString& build);
