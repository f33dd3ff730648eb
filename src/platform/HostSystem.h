#pragma once

#include "HomeLock.h"
#include "HostVolumes.h"
#include "SystemInfo.h"

#include <QString>
#include <filesystem>
#include <optional>

// How system files are changed: under pkexec, which asks for an administrator's password, or
// directly, for a root folder the user owns or when the program runs as root; ByVolume decides
// between the two for the volume that is open when a command starts.
enum class Elevation { Pkexec, None, ByVolume };

// Where the program looks off the Mac: a root folder holding the system volume, a home folder
// holding the user's Library, and overrides for what only the running Mac could tell. Paths
// are kept as the exact bytes the system gave, whatever their encoding.
struct HostOptions {
    std::filesystem::path root = "/";
    std::filesystem::path home;           // the user's home folder
    std::optional<QString> systemVersion; // e.g. "10.8.2", instead of SystemVersion.plist
    std::optional<QSize> screen;          // instead of the primary screen's size
    std::filesystem::path executable;     // the program's own executable file
    Elevation elevation = Elevation::ByVolume;
    std::filesystem::path mountInfo = "/proc/self/mountinfo"; // the mount table to look for volumes in
};

// The largest SystemVersion.plist taken: a real one is well under a kilobyte.
inline constexpr qint64 kMaxVersionFileBytes = qint64(1) << 20;

class HostSystem : public SystemInfo {
public:
    explicit HostSystem(HostOptions options);

    std::optional<qint32> systemVersion() override;
    QSize mainScreenSize() override;
    FileHandle systemFolder() override;
    FileHandle libraryFolder() override;
    FileHandle preferencesFolder() override;
    FileHandle executableFile() override;
    FileHandle resourcesFolder() override;
    bool claimHome() override;
    std::filesystem::path volumeRoot() override;
    void useVolumeRoot(std::filesystem::path root) override;
    void useHome(std::filesystem::path home) override;
    std::filesystem::path accountHome() override;
    QString volumeKey() override;
    QString volumeName() override;
    std::optional<SystemRelease> systemRelease() override;
    Volumes& volumes() override;
    QDateTime currentTime() override;

private:
    std::optional<qint32> readSystemVersion();

    HostOptions m_options;
    // The volume's version file is read once: it cannot change while the program runs, and a
    // hostile one must not cost its size again for every test of the version gate.
    std::optional<std::optional<qint32>> m_systemVersion;
    std::optional<std::optional<SystemRelease>> m_systemRelease;
    QString m_volumeKey; // found on first use, for the volume root of the time
    std::filesystem::path m_accountHome;
    HomeLock m_homeLock;
    HostVolumes m_volumes;
};
