#pragma once

#include "session/JobOutcome.h"

#include <QCoro/QCoroTask>

class JobView;
class VolumeSession;

// The menu's fresh backup: after a confirmation that says why, backs up the artwork the system
// shows now in place of the first backup, which is kept aside under a dated name; then the
// previews are drawn anew. Declined, it changes nothing.
QCoro::Task<JobOutcome> FreshBackupTh(VolumeSession& session, JobView& view);

// What the confirmation asks.
QString freshBackupQuestion();
