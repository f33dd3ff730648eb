#pragma once

#include "HostSystem.h"
#include "LauncherAuthorization.h"
#include "Platform.h"
#include "QtDesktop.h"
#include "QtDialogs.h"
#include "QtScheduler.h"
#include "ProgramRunner.h"

// The real platform on this computer, installed for as long as it lives. A tool that watches the
// program (a benchmark, the screenshot maker) passes its own scheduler or dialogs instead.
class HostPlatform {
public:
    explicit HostPlatform(HostOptions options, Scheduler* scheduler = nullptr, Dialogs* dialogs = nullptr);
    ~HostPlatform();
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;

private:
    HostSystem m_system;
    QtScheduler m_scheduler;
    QtDialogs m_dialogs;
    ProgramRunner m_runner;
    QtDesktop m_desktop;
    LauncherAuthorization m_authorization;
    Platform m_platform;
};
