#pragma once

#include "session/JobOutcome.h"

#include <QCoro/QCoroTask>

class JobView;
class VolumeSession;

// Installs the new login image (image tab) or logo (logo tab) in the form the running system
// expects, with one privileged move. Only the picture the preview shows is installed, and only
// a staged file that was really prepared is moved; the user's dropped file is only ever read.
QCoro::Task<JobOutcome> SetTh(VolumeSession& session, JobView& view);
