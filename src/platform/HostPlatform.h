#pragma once

#include "HostServices.h"
#include "QtDesktop.h"
#include "QtDialogs.h"

// The real platform of the window on this computer, installed for as long as it lives. A tool
// that watches the program (a benchmark, the screenshot maker) passes its own scheduler or
// dialogs instead.
class HostPlatform {
public:
    explicit HostPlatform(HostOptions options, Scheduler* scheduler = nullptr, Dialogs* dialogs = nullptr);

private:
    QtDialogs m_dialogs;
    QtDesktop m_desktop;
    HostServices m_services;
};
