#pragma once

#include "BackupOrigin.h"
#include "platform/FileHandle.h"

#include <QStringList>
#include <filesystem>
#include <optional>

class ArtworkLocations;
class SystemInfo;

// Backups of this system's artwork that exist already, found before a volume's first backup
// would take whatever is installed now (perhaps a picture installed since) as the original: a
// Mac user's working folder on the volume itself, an earlier version's image backup there, the
// working folder an earlier build kept in the account's own home, and another volume home whose
// record names this volume (a volume keyed by its path, mounted at another place).
//
// Nothing found is trusted: the volume is read confined to it, links and anything but regular
// files within the size limit are refused, and the files are copied into a scratch folder of the
// home first and checked there, so that what is checked is exactly what is adopted. Sources are
// only ever read.
class BackupSearch {
public:
    struct Found {
        FileHandle folder;     // where it was found
        bool imageOnly = false; // an earlier version's folder: the login image alone
        std::optional<BackupOrigin> origin; // its record, when it has one
    };

    // Reads what it needs of the system now, on the calling thread; find() and examine() touch
    // nothing else and may run on a worker.
    BackupSearch(const ArtworkLocations& locations, SystemInfo& system);

    // The first backup that fits this system, in the order above, its files copied into
    // scratch() and checked there; empty when there is none.
    std::optional<Found> find() const;
    // The same for the one folder named (a working folder or an earlier version's folder);
    // empty, with why filled for the person, when it does not fit.
    std::optional<Found> examine(const std::filesystem::path& folder, QString* why) const;

    // Where find() and examine() leave the checked copies: the backup folders of a working folder.
    const FileHandle& scratch() const { return m_scratch; }

    // The question put to the person, naming where the backup is and where it came from.
    static QString offerText(const Found& found);

private:
    enum class Fit { Fits, NoBackup, OtherSystem, Unreadable, NotCopied, NotWellFormed };
    enum class RecordRule { Optional, Required };
    Fit check(const FileHandle& folder, bool imageOnly, RecordRule rule, std::optional<BackupOrigin>* origin) const;
    bool recordFits(const BackupOrigin& origin) const;
    Fit copyChecked(const FileHandle& file, const QString& subfolder) const;
    bool wellFormed(const FileHandle& copy, bool image) const;
    FileHandle onVolume(const std::filesystem::path& path) const;

    qint32 m_code;
    QString m_imageName;
    QString m_logoName;
    QStringList m_artEntries;
    BackupOrigin m_now;
    std::filesystem::path m_volumeRoot;
    std::filesystem::path m_accountHome; // the home the program was started with, when the volume
                                         // has been given one of its own
    std::filesystem::path m_ownHome;
    FileHandle m_scratch;
};
