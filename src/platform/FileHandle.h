#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

class QDateTime;

// The largest file taken from a foreign volume: well above any real system artwork, far below
// what would fill a home disk or memory.
inline constexpr qint64 kMaxVolumeFileBytes = qint64(256) << 20;

// A handle on one item of the file system, named by its exact native path. An empty handle
// stands for a path that could not be resolved; every operation on it except isEmpty() throws
// MissingObject. Items are always taken as themselves: a link is never followed, except that
// child() may look through a linked parent folder, as path resolution does. An operation that
// changes the file system and fails leaves the reason in errno, for the caller's message.
//
// A handle below a volume root (volumeRoot() and its children) is resolved as if that root were
// "/": links are followed, but an absolute link points into the volume and ".." never climbs out
// of it. Files read from there must be regular files of at most kMaxVolumeFileBytes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(std::filesystem::path nativePath);
    static FileHandle volumeRoot(std::filesystem::path nativePath);

    bool isEmpty() const { return m_path.empty(); }
    bool operator==(const FileHandle&) const = default;

    // Empty when this item is not an existing folder, so a chain of child() calls below a
    // missing folder ends in an empty handle.
    FileHandle child(const QString& name) const;
    FileHandle child(const std::filesystem::path& name) const;
    FileHandle parent() const;

    QString name() const;
    bool exists() const;
    bool isFolder() const;
    // The size of a regular file itself (not a link to one) in bytes; -1 for anything else.
    qint64 fileSize() const;
    // Whether the item itself is a link, its folders resolved as resolution does (inside the
    // volume for a handle on one).
    bool isLink() const;

    // Entries sorted by name, so the 1-based index is stable while nothing changes.
    int count() const;
    FileHandle entry(int index) const;
    // All entries at once, in the same order as entry(1) to entry(count()).
    std::vector<FileHandle> entries() const;

    bool createFolder() const;
    // Copies this file into the folder under its own name. The data goes to a temporary file
    // in that folder first and is renamed into place, so the final name only ever holds a
    // whole copy.
    bool copyInto(const FileHandle& folder) const;
    // Writes content as this file's whole content, the same way: the name holds the old file or
    // the whole new one, never a part.
    bool writeWhole(const QByteArray& content) const;
    // Renames within the same folder; on success this handle names the renamed item.
    bool rename(const QString& newName);
    // Deletes a file, a link (not its target) or an empty folder.
    bool remove() const;
    // The whole content of a file; empty when it cannot be read or holds more than maxBytes.
    std::optional<QByteArray> readAll(qint64 maxBytes) const;
    // The first bytes of a file, fewer where it is shorter; empty when it cannot be read.
    std::optional<QByteArray> readHead(qint64 bytes) const;
    // A descriptor for reading a regular file, or -1. A FIFO or device on a foreign volume is
    // refused instead of blocking the program. The caller closes the descriptor.
    int openForReading() const;
    // Whether the item, its links followed as resolution does, is a regular file of at most
    // maxBytes.
    bool isRegularFile(qint64 maxBytes) const;
    // Tells one version of a regular file from another, its links followed as resolution does:
    // device, inode, size, and modification and change times. Empty for anything else.
    QByteArray stamp() const;
    // The stamp, only where it vouches for the content until the stamp changes: a file on a local
    // file system, neither modified nor changed at or after changedBefore. A file changed within
    // its file system's time granularity of the stamp could change again under the same times,
    // and a network file system's times are the server's, which it may not tell at once.
    QByteArray settledStamp(const QDateTime& changedBefore) const;
    // The path with every link resolved, for a command that must name exactly the item this
    // handle resolves to; for an item that does not exist yet, its resolved folder and its name.
    // Empty when not even the folder resolves.
    std::filesystem::path resolvedPath() const;
    // The path to give a command that replaces this item. On a volume: a folder as resolved,
    // anything else in its folder as resolved but under its own name, so that a link there is
    // replaced itself rather than written through; MissingObject when not even the folder
    // resolves. Elsewhere the native path.
    std::filesystem::path replacementPath() const;

    // The path as seen from the volume's own root ("/System/..."), links left as they are, for
    // a command that resolves it inside the volume itself; the native path for a handle that is
    // not on a volume.
    std::filesystem::path volumePath() const;

    const std::filesystem::path& nativePath() const;
    // For display only; names that are not valid UTF-8 show replacement characters.
    QString displayPath() const;
    // The exact bytes to give a program as this item's path: absolute, and on a volume the
    // resolved path, so that a program cannot follow a link out of the volume; MissingObject when
    // that does not resolve.
    QByteArray commandPath() const;
    // commandPath() as /bin/sh would read it back byte for byte, for display and comparison only:
    // special characters are preceded by a backslash, and a newline, which a backslash cannot
    // protect, is put in single quotes.
    QByteArray shellPath() const;

private:
    FileHandle(std::filesystem::path nativePath, std::filesystem::path volume);
    const std::filesystem::path& require() const;
    bool confined() const { return !m_volume.empty(); }
    // A descriptor for this item opened with flags, links resolved (inside the volume for a
    // confined handle), or -1.
    int resolve(int flags) const;
    // The folder holding this item, opened for *at() calls; -1 when it does not resolve.
    int openParent() const;

    std::filesystem::path m_path;
    std::filesystem::path m_volume; // the volume root a confined handle stays in; empty otherwise
};

QByteArray shellQuoted(const QByteArray& bytes);

// Writes all of size bytes at data to fd, going on after interruptions and short writes; false,
// with errno set where the system gave a cause, when the file takes no more.
bool writeAll(int fd, const char* data, size_t size);

// A copy writes a temporary file of this name prefix in the target folder before renaming it into
// place; such a file outlives only a copy that was killed.
inline constexpr char kUnfinishedCopyPrefix[] = ".sceneva-copy-";
