#include "HostPlatform.h"

namespace {

// The privileged launcher, which the bundle keeps next to the program's executable.
std::filesystem::path launcherBesides(const std::filesystem::path& executable)
{
    return std::filesystem::absolute(executable).parent_path() / "sceneva-launcher";
}

} // namespace

HostPlatform::HostPlatform(HostOptions options, Scheduler* scheduler, Dialogs* dialogs)
    : m_system(options)
    , m_authorization(launcherBesides(options.executable),
                      options.elevation == Elevation::None ? QString() : QStringLiteral("pkexec"),
                      [this] { return m_system.volumeRoot(); }, options.elevation == Elevation::ByVolume)
    , m_platform{m_system,  scheduler ? *scheduler : m_scheduler, dialogs ? *dialogs : m_dialogs, m_runner,
                 m_desktop, m_authorization}
{
    installPlatform(&m_platform);
}

HostPlatform::~HostPlatform()
{
    installPlatform(nullptr);
}
