/*
 * Builds the host's services and installs their platform while this object lives.
 */
#include "HostServices.h"

namespace {

// The privileged launcher, which the bundle keeps next to the program's executable.
std::filesystem::path launcherBesides(const std::filesystem::path& executable)
{
    // Absolute first, so a relative executable path resolves against the current folder.
    return std::filesystem::absolute(executable).parent_path() / "sceneva-launcher";
}

} // namespace

// No elevation leaves the command empty; the lambda reads the volume root from m_system each call.
HostServices::HostServices(HostOptions options, Dialogs& dialogs, Desktop& desktop, Scheduler* scheduler)
    : m_system(options)
    , m_authorization(launcherBesides(options.executable),
                      options.elevation == Elevation::None ? QString() : QStringLiteral("pkexec"),
                      [this] { return m_system.volumeRoot(); }, options.elevation == Elevation::ByVolume)
    , m_platform{m_system, scheduler ? *scheduler : m_scheduler, dialogs, m_runner, desktop, m_authorization}
{
    installPlatform(&m_platform);
}

HostServices::~HostServices()
{
    // Uninstalled here so nothing keeps the address of m_platform once it is gone.
    installPlatform(nullptr);
}
