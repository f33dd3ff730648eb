#include "VolumeFinder.h"

#include "VersionGate.h"
#include "platform/HostSystem.h"
#include "platform/VolumeHome.h"

#include <QSet>
#include <algorithm>
#include <map>

namespace fs = std::filesystem;

namespace VolumeFinder {

namespace {

bool passedOver(const QString& type)
{
    static const QSet<QString> types = {
        QStringLiteral("proc"),     QStringLiteral("sysfs"),      QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),   QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"), QStringLiteral("debugfs"),  QStringLiteral("tracefs"),
        QStringLiteral("pstore"),   QStringLiteral("bpf"),        QStringLiteral("mqueue"),
        QStringLiteral("hugetlbfs"), QStringLiteral("configfs"),  QStringLiteral("fusectl"),
        QStringLiteral("autofs"),   QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),
        QStringLiteral("rpc_pipefs"), QStringLiteral("nsfs"),     QStringLiteral("selinuxfs"),
        QStringLiteral("nfs"),      QStringLiteral("nfs4"),       QStringLiteral("cifs"),
        QStringLiteral("smb3"),     QStringLiteral("smbfs"),      QStringLiteral("fuse.sshfs"),
        QStringLiteral("9p"),       QStringLiteral("ceph"),       QStringLiteral("afs"),
    };
    return types.contains(type);
}

} // namespace

std::optional<VolumeCandidate> probe(const fs::path& root, Volumes& volumes)
{
    HostOptions options;
    options.root = root;
    // The same gate as a start on that root, so a candidate is never refused once chosen.
    HostSystem system(options);
    const auto release = system.systemRelease();
    if (!release || !VersionGate::classify(system) || !VersionGate::defaultPicturePresent(system))
        return std::nullopt;
    return VolumeCandidate{system.volumeRoot(), VolumeHome::nameOf(root), *release, volumes.stateOf(root)};
}

std::vector<VolumeCandidate> candidates(Volumes& volumes)
{
    // A later mount on the same folder hides the earlier one.
    std::map<fs::path, MountPoint> shown;
    for (const MountPoint& mount : volumes.mountPoints())
        shown[mount.folder] = mount;
    std::vector<VolumeCandidate> found;
    for (const auto& [folder, mount] : shown) {
        if (folder == "/" || passedOver(mount.type))
            continue;
        if (auto candidate = probe(folder, volumes)) {
            if (mount.readOnly) {
                candidate->state = candidate->state.value_or(FileSystemState{});
                candidate->state->readOnly = true;
            }
            found.push_back(std::move(*candidate));
        }
    }
    return found;
}

} // namespace VolumeFinder
