#pragma once

#include "HostSystem.h"
#include "LauncherAuthorization.h"
#include "Platform.h"
#include "ProgramRunner.h"
#include "QtScheduler.h"

// The real platform on this computer for any front end, installed for as long as it lives: the
// front end brings the two seams that talk to the person, its dialogs and its desktop.
class HostServices {
public:
    HostServices(HostOptions options, Dialogs& dialogs, Desktop& desktop, Scheduler* scheduler = nullptr);
    ~HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    HostSystem& system() { return m_system; }

private:
    HostSystem m_system;
    QtScheduler m_scheduler;
    ProgramRunner m_runner;
    LauncherAuthorization m_authorization;
    Platform m_platform;
};
