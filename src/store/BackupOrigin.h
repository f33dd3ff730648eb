#pragma once

#include "platform/FileHandle.h"

#include <QString>
#include <optional>

class SystemInfo;

// Where the backups of a working folder came from: which volume and which release of its system.
// A backup put back anywhere else would install another volume's or another build's artwork, so
// the working folder records it next to the backups, and a restore compares it with what it finds.
struct BackupOrigin {
    QString volumeKey;
    QString volumeName;
    QString productVersion;
    QString buildVersion;

    // The volume and system the program works on now.
    static BackupOrigin current(SystemInfo& system);

    // Same volume and same build: its backups are this system's own artwork.
    bool sameSystemAs(const BackupOrigin& other) const;
    // e.g. "“Macintosh HD” (uuid-…), Mac OS X 10.8.2 (12C60)"
    QString description() const;

    // The record file's content, a flat property list; how it was taken is kept for people
    // reading the file ("first start", "fresh backup", or "adopted" for a folder that had none).
    // An adopted backup's record also says where it was found.
    QByteArray toRecord(const QString& taken, const QString& adoptedFrom = {}) const;
    // Empty when the record is missing, unreadable or lacks a field.
    static std::optional<BackupOrigin> read(const FileHandle& record);
    bool write(const FileHandle& record, const QString& taken, const QString& adoptedFrom = {}) const;
};

// What a restore may do with the backups of a working folder on the system found now.
struct RestoreCheck {
    enum class Kind {
        Allowed,    // this system's own backups, or a folder from a build that kept no record
        OtherBuild, // this volume's backups, taken from another build of its system: asked first
        Refused,    // another volume's backups, or a record that cannot be read
    };
    Kind kind = Kind::Allowed;
    QString refusal;
    std::optional<BackupOrigin> origin;
    BackupOrigin now;
};
RestoreCheck checkRestore(const FileHandle& record, SystemInfo& system);
