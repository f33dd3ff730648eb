#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Real mounts a test makes as root: a loop-mounted ext4 image, a read-only bind mount, a
// read-only squashfs image. Each returns an empty string when it worked, otherwise why it could
// not (not root, no loop devices, a tool missing), for the test to skip with. Everything mounted
// is unmounted when the object goes, also when a check failed half-way.
class TestMounts {
public:
    TestMounts();
    ~TestMounts();
    TestMounts(const TestMounts&) = delete;
    TestMounts& operator=(const TestMounts&) = delete;

    // A fresh folder for a mount point or image, inside the object's own scratch folder.
    QString folder(const QString& name) const;

    // An ext4 file system of sizeMiB in an image file, holding a copy of content's items, mounted
    // read-write at mountPoint.
    QString ext4(const QString& content, const QString& mountPoint, int sizeMiB = 48);
    // Two ext4 file systems with one UUID, as a disk and its copy made with dd: content's items
    // written into one image, the image copied whole, each mounted read-write.
    QString ext4Copies(const QString& content, const QString& mountPoint, const QString& copyMountPoint);
    // source shown read-only at mountPoint.
    QString readOnlyBind(const QString& source, const QString& mountPoint);
    // A squashfs image of content's items, mounted (read-only, as squashfs always is) at mountPoint.
    QString squashfs(const QString& content, const QString& mountPoint);

    // The kernel's mount-table lines of / and of the given mount points only, written to file:
    // the table a start looks for volumes in, without the machine's own mounts.
    bool writeMountInfo(const QString& file, const QStringList& mountPoints) const;

private:
    QString run(const QString& program, const QStringList& arguments);
    QString mount(const QStringList& arguments, const QString& mountPoint);

    QTemporaryDir m_scratch;
    QStringList m_mounted; // unmounted in reverse order
};
