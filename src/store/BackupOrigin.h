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
    QByteArray toRecord(const QString& taken) const;
    // Empty when the record is missing, unreadable or lacks a field.
    static std::optional<BackupOrigin> read(const FileHandle& record);
    bool write(const FileHandle& record, const QString& taken) const;
};

// Why a restore from a working folder whose record is record must not run on the system found
// now; empty when it may. A missing record makes the folder this volume's own: it comes from a
// build of the program that kept none, and is adopted by the volume it is opened on.
std::optional<QString> restoreRefusal(const FileHandle& record, SystemInfo& system);
