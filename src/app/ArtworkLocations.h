#pragma once

#include "platform/FileHandle.h"

#include <QStringList>

class SystemInfo;

// Fixed names of the working folder in the user's Library folder and of the folder an earlier
// version of the program kept in the Preferences folder.
namespace WorkingNames {
inline const QString Folder = QStringLiteral("com.dravik.sceneva");
// The working folder while a first start builds it, next to its final place.
inline const QString BuildingFolder = QStringLiteral(".com.dravik.sceneva-first-start");
// A fresh backup's working folder while it is built, next to the one it replaces.
inline const QString FreshFolder = QStringLiteral(".com.dravik.sceneva-fresh-backup");
// A backup found elsewhere, copied here to be checked before it is offered and adopted.
inline const QString FoundFolder = QStringLiteral(".com.dravik.sceneva-found");
// Where the backups came from: the volume and the system's release.
inline const QString OriginRecord = QStringLiteral("BackupOrigin.plist");
// Beside the working folder: the bytes of every system file replaced, and the installs' record.
inline const QString History = QStringLiteral("com.dravik.sceneva.history");
inline const QString DesktopApple = QStringLiteral("DefaultDesktop__Apple");
inline const QString DesktopTemp = QStringLiteral("DefaultDesktop__Temp");
inline const QString LogoApple = QStringLiteral("DefaultLogo__Apple");
inline const QString LogoTemp = QStringLiteral("DefaultLogo__Temp");
inline const QString Files = QStringLiteral("files");
inline const QString ArtFile = QStringLiteral("SArtFile.bin");
inline const QString RepackedArtFile = QStringLiteral("SArtFile_.bin");
inline const QString OldFolder = QStringLiteral("com.dravik.Prefs");
inline const QString OldImage = QStringLiteral("DefaultDesktop.jpg");
inline const QString ArtFileTool = QStringLiteral("BalloonHelp");
} // namespace WorkingNames

// Where each generation of the system keeps its login artwork, as names below the System folder.
struct ArtworkRow {
    qint32 code;
    QStringList imageFile;  // the login image, or the art file that holds it
    QStringList logoFile;
    QStringList artEntries; // the art-file entries an install replaces; empty for plain files
    QString previewEntry;   // the art-file entry the preview shows; empty for plain files
};

// Empty for a code the program does not serve.
const ArtworkRow* artworkRow(qint32 code);

// The one place every system file, backup and staging location is resolved, child by child from
// the system folder or the user's Library folder. A missing folder on the way yields an empty
// handle, or MissingObject when the walk goes on below it.
class ArtworkLocations {
public:
    ArtworkLocations(SystemInfo& system, qint32 code);

    // Code-independent files that decide the version gate.
    static FileHandle defaultDesktop(SystemInfo& system);
    static FileHandle lionTexture(SystemInfo& system);

    const ArtworkRow& row() const { return m_row; }
    bool usesArtFile() const { return !m_row.artEntries.isEmpty(); }

    FileHandle imageFile() const;
    FileHandle imageFolder() const; // where an installed image is moved or restored to
    FileHandle logoFile() const;

    FileHandle workingFolder() const;
    FileHandle buildingFolder() const;
    FileHandle freshFolder() const;
    // A folder of the Library by name, for a working folder set aside.
    FileHandle libraryItem(const QString& name) const;
    FileHandle originRecord() const;
    FileHandle desktopApple() const;
    FileHandle desktopTemp() const;
    FileHandle logoApple() const;
    FileHandle logoTemp() const;

    FileHandle imageBackup() const;
    FileHandle logoBackup() const;
    FileHandle imageStaging() const; // on art-file systems the working copy of the art file
    FileHandle logoStaging() const;
    FileHandle unpackedEntries() const;
    FileHandle repackedArtFile() const;
    FileHandle previewSource() const; // the unpacked entry the preview shows

    FileHandle oldPrefsFolder() const;
    FileHandle oldImageBackupFolder() const;

    FileHandle artFileTool() const;

private:
    SystemInfo& m_system;
    const ArtworkRow& m_row;
};
