#include "HostPlatform.h"

HostPlatform::HostPlatform(HostOptions options, Scheduler* scheduler, Dialogs* dialogs)
    : m_system(std::move(options))
    , m_platform{m_system, scheduler ? *scheduler : m_scheduler, dialogs ? *dialogs : m_dialogs, m_runner,
                 m_desktop}
{
    installPlatform(&m_platform);
}

HostPlatform::~HostPlatform()
{
    installPlatform(nullptr);
}
