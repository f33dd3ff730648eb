#include "HostVolumes.h"

#include "FileHandle.h"

#include <QList>
#include <blkid/blkid.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;

namespace {

// Far above any real mount table, far below what could exhaust memory.
constexpr qint64 kMaxMountInfoBytes = qint64(16) << 20;

// The kernel writes a space, tab, newline and backslash in a name as \040, \011, \012, \134.
std::string unescaped(const QByteArray& field)
{
    std::string name;
    name.reserve(size_t(field.size()));
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && value < 256) {
                name += char(value);
                i += 3;
                continue;
            }
        }
        name += c;
    }
    return name;
}

bool optionsSayReadOnly(const QByteArray& options)
{
    return options.split(',').contains("ro");
}

} // namespace

std::vector<MountPoint> parseMountInfo(const QByteArray& mountInfo)
{
    // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT MOUNT-OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
    std::vector<MountPoint> mounts;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        if (fields.size() < 10 || separator < 6 || separator + 2 >= fields.size())
            continue;
        const QList<QByteArray> device = fields[2].split(':');
        bool majorOk = false;
        bool minorOk = false;
        MountPoint mount;
        if (device.size() == 2) {
            mount.major = device[0].toUInt(&majorOk);
            mount.minor = device[1].toUInt(&minorOk);
        }
        if (!majorOk || !minorOk)
            continue;
        mount.root = unescaped(fields[3]);
        mount.folder = unescaped(fields[4]);
        mount.readOnly = optionsSayReadOnly(fields[5]);
        mount.type = QString::fromUtf8(unescaped(fields[separator + 1]));
        mount.source = unescaped(fields[separator + 2]);
        if (!mount.folder.is_absolute())
            continue;
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

HostVolumes::HostVolumes(fs::path mountInfo, fs::path uuidLinks)
    : m_mountInfo(std::move(mountInfo))
    , m_uuidLinks(std::move(uuidLinks))
{
}

std::vector<MountPoint> HostVolumes::mountPoints()
{
    // The kernel's table is not a regular file of known size, so it is read as a stream.
    const auto content = FileHandle(m_mountInfo).readAll(kMaxMountInfoBytes);
    return content ? parseMountInfo(*content) : std::vector<MountPoint>{};
}

std::optional<FileSystemState> HostVolumes::stateOf(const fs::path& path)
{
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileSystemState{quint64(info.f_bavail) * quint64(info.f_frsize), (info.f_flag & ST_RDONLY) != 0};
}

QString HostVolumes::uuidOf(const MountPoint& mount)
{
    // The device itself first, where the user may read it: udev's links and libblkid's cache
    // both outlive a loop device that was detached and set up again with another file system,
    // and a stale key would hand this volume another volume's backups.
    if (mount.source.is_absolute()) {
        if (blkid_probe probe = ::blkid_new_probe_from_filename(mount.source.c_str())) {
            struct stat device {};
            const char* value = nullptr;
            QString uuid;
            if (::fstat(::blkid_probe_get_fd(probe), &device) == 0 && S_ISBLK(device.st_mode)
                && ::major(device.st_rdev) == mount.major && ::minor(device.st_rdev) == mount.minor
                && ::blkid_probe_enable_superblocks(probe, 1) == 0
                && ::blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID) == 0
                && ::blkid_do_safeprobe(probe) == 0
                && ::blkid_probe_lookup_value(probe, "UUID", &value, nullptr) == 0 && value)
                uuid = QString::fromLatin1(value).toLower();
            ::blkid_free_probe(probe);
            if (!uuid.isEmpty())
                return uuid;
        }
    }
    // udev's links are readable by every user, where the device itself usually is not.
    std::error_code error;
    for (fs::directory_iterator it(m_uuidLinks, error), end; !error && it != end; it.increment(error)) {
        struct stat target {};
        if (::stat(it->path().c_str(), &target) == 0 && S_ISBLK(target.st_mode)
            && ::major(target.st_rdev) == mount.major && ::minor(target.st_rdev) == mount.minor)
            return QString::fromStdString(it->path().filename().native()).toLower();
    }
    return {};
}
