/*
 * Classifies the running system into one of the five artwork generations from the version number
 * the system reports. Ranges are tried from newest to oldest. For 10.5 to 10.7.3 the system must
 * also hold that generation's default artwork file. A lookup that throws MissingObject counts as
 * an absent file, so no check here lets that exception escape.
 */
#include "VersionGate.h"

#include "ArtworkLocations.h"
#include "platform/ItemExists.h"
#include "SystemCode.h"
#include "platform/MissingObject.h"
#include "platform/SystemInfo.h"

namespace {

// A path that cannot be resolved counts as a missing file.
bool present(FileHandle (*locate)(SystemInfo&), SystemInfo& system)
{
    try {
        const FileHandle file = locate(system);
        return resolvesAndExists(file);
    } catch (const MissingObject&) {
        return false;
    }
}

// Every test asks the system again, as the version could in principle change between them.
bool versionIn(SystemInfo& system, qint32 low, qint32 high)
{
    const auto version = system.systemVersion();
    return version && *version >= low && *version < high;
}

} // namespace

std::optional<qint32> VersionGate::classify(SystemInfo& system)
{
    // Ranges are half-open in hex, so 0x1080 to 0x108F is 10.8.x. The order matters because 10.7.4
    // is checked before plain 10.7. A system reporting 0x1073 with the texture file becomes Lion,
    // and without the file it matches no range and yields empty.
    if (versionIn(system, 0x1080, 0x1090))
        return SystemCode::MountainLion;
    if (versionIn(system, 0x1074, 0x1080))
        return SystemCode::Lion74;
    // Without the generation's file, no later check can match either, since the version ranges do
    // not overlap.
    if (present(&ArtworkLocations::lionTexture, system) && versionIn(system, 0x1070, 0x1074))
        return SystemCode::Lion;
    if (present(&ArtworkLocations::defaultDesktop, system) && versionIn(system, 0x1060, 0x1070))
        return SystemCode::SnowLeopard;
    if (present(&ArtworkLocations::defaultDesktop, system) && versionIn(system, 0x1050, 0x1060))
        return SystemCode::Leopard;
    return std::nullopt;
}

bool VersionGate::defaultPicturePresent(SystemInfo& system)
{
    return present(&ArtworkLocations::defaultDesktop, system);
}

QString VersionGate::refusalProblem()
{
    return QStringLiteral("A problem has occurred.\n\n"
                          "System Requirement is Mac OS X 10.5.x or 10.6.x or 10.7.x or 10.8.\n\n"
                          "Either you are not running Mac OS X 10.5.x - 10.8.x or\n"
                          "the default image is missing.");
}

QString VersionGate::missingDefaultPictureProblem()
{
    return QStringLiteral("System Requirement is Mac OS X 10.5.x or later.\n\n\n"
                          "Either you are not running Mac OS X 10.5.x or the default image has been "
                          "removed.");
}
