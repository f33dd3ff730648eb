#pragma once

#include "Volumes.h"

// The real mount table and file systems. The table is read from mountInfo, which is the
// kernel's own table unless a test gives a file it controls.
class HostVolumes : public Volumes {
public:
    explicit HostVolumes(std::filesystem::path mountInfo = "/proc/self/mountinfo",
                         std::filesystem::path uuidLinks = "/dev/disk/by-uuid");

    std::vector<MountPoint> mountPoints() override;
    std::optional<FileSystemState> stateOf(const std::filesystem::path& path) override;
    QString uuidOf(const MountPoint& mount) override;

private:
    std::filesystem::path m_mountInfo;
    std::filesystem::path m_uuidLinks;
};
