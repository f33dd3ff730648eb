#pragma once

#include "session/JobOutcome.h"

#include <QCoro/QCoroTask>

class JobView;
class VolumeSession;

// Puts the system's own login image or logo back, by the tab shown: one privileged copy of the
// first-run backup over the system file, then the current preview redrawn. A backup that is
// missing or not a file, or that was taken from another volume or system build, is reported
// before any password is asked, and nothing is copied.
// Pfad, PfadLogo, MyLogo and the new-picture previews stay as they were.
QCoro::Task<JobOutcome> ReSetTh(VolumeSession& session, JobView& view);
