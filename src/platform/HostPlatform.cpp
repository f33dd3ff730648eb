/*
 * Uses the caller's dialogs when given, otherwise its own QtDialogs member.
 */
#include "HostPlatform.h"

HostPlatform::HostPlatform(HostOptions options, Scheduler* scheduler, Dialogs* dialogs)
    : m_services(std::move(options), dialogs ? *dialogs : m_dialogs, m_desktop, scheduler)
{
}
