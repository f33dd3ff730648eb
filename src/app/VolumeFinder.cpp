#include "VolumeFinder.h"

#include "VersionGate.h"
#include "platform/Abandonable.h"
#include "platform/HostSystem.h"
#include "platform/MountAnswer.h"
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
        QStringLiteral("smb3"),     QStringLiteral("smbfs"),
        QStringLiteral("9p"),       QStringLiteral("ceph"),       QStringLiteral("afs"),
    };
    return types.contains(type);
}

// Every mount folder worth a look, in their order; a later mount on the same folder hides the
// earlier one.
std::vector<MountPoint> mountsToProbe(Volumes& volumes)
{
    std::map<fs::path, MountPoint> shown;
    for (const MountPoint& mount : volumes.mountPoints())
        shown[mount.folder] = mount;
    std::vector<MountPoint> mounts;
    for (const auto& [folder, mount] : shown) {
        if (folder != "/" && !passedOver(mount.type))
            mounts.push_back(mount);
    }
    return mounts;
}

VolumeCandidate withMountOptions(VolumeCandidate candidate, const MountPoint& mount)
{
    if (mount.readOnly) {
        candidate.state = candidate.state.value_or(FileSystemState{});
        candidate.state->readOnly = true;
    }
    return candidate;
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
    VolumeCandidate candidate{system.volumeRoot(), VolumeHome::nameOf(root), *release, volumes.stateOf(root)};
    candidate.key = VolumeHome::keyOf(root, volumes);
    return candidate;
}

QCoro::Task<Probed> probeWithin(fs::path root, Volumes& volumes, bool childFirst,
                                std::chrono::steady_clock::time_point deadline)
{
    if (childFirst) {
        const bool answered = co_await answersInChild(root, deadline);
        if (!answered)
            co_return Probed{};
    }
    auto work = [root, &volumes] { return probe(root, volumes); };
    auto waiting = untilDeadline<std::optional<VolumeCandidate>>(std::move(work), deadline);
    auto probed = co_await std::move(waiting);
    if (!probed)
        co_return Probed{};
    Probed result;
    result.answered = true;
    result.candidate = std::move(*probed);
    co_return result;
}

QCoro::Task<std::vector<VolumeCandidate>> candidatesWithin(Volumes& volumes, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::vector<MountPoint> mounts = mountsToProbe(volumes);
    // Started all at once (a task runs up to its first wait when it is made), so the limit holds
    // for all of them together, not for each in turn.
    std::vector<QCoro::Task<Probed>> probes;
    probes.reserve(mounts.size());
    for (const MountPoint& mount : mounts)
        probes.push_back(probeWithin(mount.folder, volumes, mount.type.startsWith(QStringLiteral("fuse.")), deadline));
    std::vector<VolumeCandidate> found;
    for (size_t i = 0; i < probes.size(); ++i) {
        Probed probed = co_await std::move(probes[i]);
        if (!probed.answered) {
            // Nothing more may be asked of it, not even its canonical name.
            VolumeCandidate silent;
            silent.root = mounts[i].folder;
            silent.name = QString::fromLocal8Bit(mounts[i].folder.filename().c_str());
            silent.answered = false;
            found.push_back(std::move(silent));
        } else if (probed.candidate) {
            found.push_back(withMountOptions(std::move(*probed.candidate), mounts[i]));
        }
    }
    markSameUuid(found);
    co_return found;
}

void markSameUuid(std::vector<VolumeCandidate>& candidates)
{
    for (VolumeCandidate& candidate : candidates) {
        candidate.sameUuid.clear();
        // A path names one folder only; a UUID may name several copies.
        if (!candidate.key.startsWith(QLatin1String("uuid-")))
            continue;
        for (const VolumeCandidate& other : candidates) {
            if (&other != &candidate && other.key == candidate.key)
                candidate.sameUuid.push_back(other.root);
        }
    }
}

} // namespace VolumeFinder
