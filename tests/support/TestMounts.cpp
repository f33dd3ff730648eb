/*
 * Makes test mounts below a scratch folder: loop-mounted ext4 and squashfs images, read-only binds
 * and ext4 image copies. Each mount goes through mount(), which needs root and records the mount
 * point on success, and the destructor unmounts those newest first. Helpers answer an empty string
 * on success or a readable reason, so callers can skip or fail with it.
 */
#include "TestMounts.h"

#include "platform/HostVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

TestMounts::TestMounts() = default;

TestMounts::~TestMounts()
{
    // Reverse order takes a mount off before any mounted earlier, so one made inside another goes
    // first.
    for (auto it = m_mounted.crbegin(); it != m_mounted.crend(); ++it) {
        // Lazily if something still holds it open, so the scratch folder can go in every case.
        if (QProcess::execute(QStringLiteral("umount"), {*it}) != 0)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), *it});
    }
}

QString TestMounts::folder(const QString& name) const
{
    const QString path = m_scratch.path() + u'/' + name;
    QDir().mkpath(path);
    return path;
}

QString TestMounts::run(const QString& program, const QStringList& arguments)
{
    // A program on neither PATH nor /usr/sbin and /sbin is reported as not installed before any
    // start is tried.
    if (QStandardPaths::findExecutable(program).isEmpty()
        && QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")}).isEmpty())
        return program + QStringLiteral(" is not installed");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A timeout, crash or nonzero exit all fail; merged channels put the tool's error messages
    // into the reason.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    return {};
}

QString TestMounts::mount(const QStringList& arguments, const QString& mountPoint)
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting needs root");
    QString why = run(QStringLiteral("mount"), arguments);
    // Only a successful mount is recorded, so the destructor unmounts nothing this object did not
    // mount.
    if (why.isEmpty())
        m_mounted << mountPoint;
    return why;
}

QString TestMounts::ext4(const QString& content, const QString& mountPoint, int sizeMiB)
{
    // The image is named after the mount point's last component: mount point /x/vol gives
    // images/vol.ext4.
    const QString image = folder(QStringLiteral("images")) + u'/' + QFileInfo(mountPoint).fileName() + QStringLiteral(".ext4");
    QFile file(image);
    // The size is in mebibytes shifted to bytes, e.g. 64 becomes 67108864.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(sizeMiB) << 20))
        return QStringLiteral("cannot make the image file");
    file.close();
    if (QString why = run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image}); !why.isEmpty())
        return why;
    if (QString why = mount({QStringLiteral("-o"), QStringLiteral("loop"), image, mountPoint}, mountPoint); !why.isEmpty())
        return why;
    // Copying content/. with -a brings the folder's contents, hidden files included, into the new
    // file system's root.
    return run(QStringLiteral("cp"), {QStringLiteral("-a"), content + QStringLiteral("/."), mountPoint});
}

QString TestMounts::ext4Copies(const QString& content, const QString& mountPoint, const QString& copyMountPoint)
{
    if (QString why = ext4(content, mountPoint); !why.isEmpty())
        return why;
    // Unmounted before the copy, so that the copy is of a clean file system.
    if (QString why = run(QStringLiteral("umount"), {mountPoint}); !why.isEmpty())
        return why;
    m_mounted.removeAll(mountPoint);
    const QString images = folder(QStringLiteral("images"));
    const QString image = images + u'/' + QFileInfo(mountPoint).fileName() + QStringLiteral(".ext4");
    // The -copy suffix keeps the copy's image apart from the original's even when both mount
    // points share a last name.
    const QString copy = images + u'/' + QFileInfo(copyMountPoint).fileName() + QStringLiteral("-copy.ext4");
    if (QString why = run(QStringLiteral("cp"), {QStringLiteral("--sparse=always"), image, copy}); !why.isEmpty())
        return why;
    if (QString why = mount({QStringLiteral("-o"), QStringLiteral("loop"), image, mountPoint}, mountPoint); !why.isEmpty())
        return why;
    return mount({QStringLiteral("-o"), QStringLiteral("loop"), copy, copyMountPoint}, copyMountPoint);
}

QString TestMounts::readOnlyBind(const QString& source, const QString& mountPoint)
{
    if (QString why = mount({QStringLiteral("--bind"), source, mountPoint}, mountPoint); !why.isEmpty())
        return why;
    // Read-only comes from a second remount of the bind, through run so the point is recorded only
    // once.
    return run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), mountPoint});
}

QString TestMounts::squashfs(const QString& content, const QString& mountPoint)
{
    const QString image = folder(QStringLiteral("images")) + u'/' + QFileInfo(mountPoint).fileName() + QStringLiteral(".squashfs");
    if (QString why = run(QStringLiteral("mksquashfs"), {content, image, QStringLiteral("-quiet"), QStringLiteral("-noappend")});
        !why.isEmpty())
        return why;
    return mount({QStringLiteral("-t"), QStringLiteral("squashfs"), QStringLiteral("-o"), QStringLiteral("loop,ro"), image,
                  mountPoint},
                 mountPoint);
}

bool TestMounts::writeMountInfo(const QString& file, const QStringList& mountPoints) const
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    QByteArray kept;
    // A line is kept whole when its first parsed mount sits at / or at a requested point.
    for (const QByteArray& line : table.readAll().split('\n')) {
        const auto mounts = parseMountInfo(line);
        if (mounts.empty())
            continue;
        const QString folder = QString::fromStdString(mounts.front().folder.native());
        if (folder == u"/" || mountPoints.contains(folder))
            kept += line + '\n';
    }
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(kept) == kept.size();
}
