#include "VolumeChoice.h"

#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "platform/VolumeHome.h"

namespace VolumeChoice {

Claim open(const std::filesystem::path& root, bool homePerVolume, QString* problem)
{
    SystemInfo& system = platform().system;
    system.useVolumeRoot(root);
    if (homePerVolume) {
        // Its backups belong to this volume alone; the lock in it lets another volume be open
        // at the same time.
        const std::filesystem::path home = VolumeHome::folderFor(system.volumeKey());
        if (!home.empty()) {
            if (const auto refused = VolumeHome::makeFolder(home)) {
                *problem = *refused;
                return Claim::HomeRefused;
            }
        }
        system.useHome(home);
    }
    // A second program on the same home would empty the staging folder under the first one's
    // unpack; it is told before it has touched the working folder.
    return system.claimHome() ? Claim::Claimed : Claim::InUse;
}

QString inUseProblem()
{
    SystemInfo& system = platform().system;
    const QString volume = QStringLiteral("“%1” (%2)").arg(system.volumeName(), QString::fromLocal8Bit(system.volumeRoot().c_str()));
    // Disks copied block by block keep their UUID, and so share one home.
    const QString copy = system.volumeKey().startsWith(QLatin1String("uuid-"))
                             ? QStringLiteral(" Or it has a copy of this volume open, one with the same file system UUID, "
                                              "which shares its working folder.")
                             : QString();
    return QStringLiteral("Another Sceneva has the volume %1 open; try again once it has quit.%2").arg(volume, copy);
}

} // namespace VolumeChoice
