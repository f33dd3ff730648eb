#pragma once

#include "FileHandle.h"
#include "SystemVersion.h"
#include "Volumes.h"

#include <QDateTime>
#include <QSize>
#include <optional>

// What the program learns about the system it works on and about itself.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // The Gestalt "sysv" value, 10.7.4 as 0x1074; empty when the query fails.
    virtual std::optional<qint32> systemVersion() = 0;
    virtual QSize mainScreenSize() = 0;
    virtual FileHandle systemFolder() = 0;
    // Created when the home folder exists but has none yet.
    virtual FileHandle libraryFolder() = 0;
    virtual FileHandle preferencesFolder() = 0;
    virtual FileHandle executableFile() = 0;
    // The bundle's Contents/Resources folder; empty when it cannot be resolved.
    virtual FileHandle resourcesFolder() = 0;
    // Claims the home folder's working folder for this program for as long as it runs; false
    // when another running program holds it.
    virtual bool claimHome() = 0;

    // The volume the program works on: the folder given at start, until the start chooses
    // another; and the home folder whose Library holds its working folder.
    virtual std::filesystem::path volumeRoot() = 0;
    virtual void useVolumeRoot(std::filesystem::path root) = 0;
    virtual void useHome(std::filesystem::path home) = 0;
    // The home folder the program was started with, once useHome() has given the volume a home
    // of its own: where an earlier build kept its working folder. Empty until then.
    virtual std::filesystem::path accountHome() = 0;
    // What names the volume for good (see VolumeHome::keyOf) and what the user calls it.
    virtual QString volumeKey() = 0;
    virtual QString volumeName() = 0;
    // The release the volume's SystemVersion.plist names; empty when it cannot be read.
    virtual std::optional<SystemRelease> systemRelease() = 0;
    virtual Volumes& volumes() = 0;
    virtual QDateTime currentTime() = 0;
};
