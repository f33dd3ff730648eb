#pragma once

#include "platform/FileHandle.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class ArtworkLocations;

// The bytes of every system file the program replaces, kept before the replace runs, and the
// record of what it put in their place. It sits in the Library beside the working folder, so a
// fresh backup, which sets the working folder aside, leaves it where it is. Each entry is a
// folder built under a temporary name and renamed into place once the copy in it reads back
// with the digest its record names: an entry is whole or absent. Nothing here is ever deleted.
class ReplacedHistory {
public:
    struct Entry {
        FileHandle folder;
        FileHandle copy;    // the kept file, under the system file's own name
        QString file;       // the system file, as the volume names it ("/System/...")
        QString build;      // the system build it was taken on
        QString productVersion;
        QByteArray sha256;  // hex
        QDateTime taken;
    };

    // An install the program made: the digest of what it put in place, and on which build.
    struct Install {
        QString fileName;
        QString build;
        QByteArray sha256;
    };

    explicit ReplacedHistory(const ArtworkLocations& locations);

    // The SHA-256 of a file, in hex; empty when it cannot be read.
    static QByteArray digestOf(const FileHandle& file);

    // Whether the working folder keeps these bytes of a file of this name: its first-run backup
    // or an entry of the history.
    bool keeps(const QString& fileName, const QByteArray& sha256) const;

    // Keeps the current bytes of systemFile unless they are kept already. True when they are
    // kept (or the file is not there, so nothing is replaced); false when the entry could not be
    // written, and then nothing of it is left.
    bool keepBeforeReplace(const FileHandle& systemFile, const QDateTime& now, FileHandle* made = nullptr);

    // Records what an install put in place; false when the record could not be written.
    bool recordInstall(const FileHandle& installed, const QString& systemFileName, const QDateTime& now);
    std::vector<Install> installs() const;
    // Whether these bytes of a file of this name are one of the program's own installs, made on
    // build when it is given.
    bool isOwnInstall(const QString& fileName, const QByteArray& sha256, const QString& build = {}) const;

    // Every whole entry, oldest first.
    std::vector<Entry> entries() const;

    // Removes what a kill during a write left: the entries being built. Whole entries stay.
    void removeLeftovers() const;

    // "2026-12-14-021500-12C60-SArtFile.bin", and "2026-12-14-021500.02-12C60-SArtFile.bin" and
    // on for a name taken.
    static QString entryName(const QDateTime& when, const QString& build, const QString& fileName, int attempt);

private:
    FileHandle folder(bool create) const;

    const ArtworkLocations& m_locations;
};
