#pragma once

#include "session/JobOutcome.h"

#include <QCoro/QCoroTask>

class JobView;
class VolumeSession;

// Makes the login window show no logo: one fully transparent pixel, as a 1 x 1 PNG, installed
// over the system's logo file exactly as a new logo is. MyLogo keeps the empty logo afterwards.
QCoro::Task<JobOutcome> NoLogoTh(VolumeSession& session, JobView& view);
