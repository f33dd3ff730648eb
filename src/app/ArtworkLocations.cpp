/*
 * Resolves every system file, backup and staging location as a FileHandle walked name by name. A
 * fixed table gives, per system version code, the names of the login image and logo below the
 * System folder and, on art-file systems, the entries an install replaces. The constructor picks
 * the row for its code or throws MissingObject. System files are walked from the system folder and
 * working items from the user's Library folder, and backup and staging paths reuse the last name
 * of the row's paths. The two static methods need no code, so the version gate can call them
 * before one is known.
 */
#include "ArtworkLocations.h"

#include "ArtworkPaths.h"
#include "SystemCode.h"
#include "platform/MissingObject.h"
#include "platform/SystemInfo.h"

#include <array>

namespace {

// The names below the System folder, one list entry per child, from the table the launcher
// shares.
QStringList namesOf(std::string_view path)
{
    // Splits one path of the shared table on '/', so "Library/CoreServices/DefaultDesktop.jpg"
    // becomes three names.
    return QString::fromLatin1(path.data(), qsizetype(path.size())).split(u'/');
}

const QStringList jpegImage = namesOf(ArtworkPaths::JpegImage);
const QStringList tiffLogo = namesOf(ArtworkPaths::TiffLogo);
const QStringList textureImage = namesOf(ArtworkPaths::TextureImage);
const QStringList linenLogo = namesOf(ArtworkPaths::LinenLogo);
const QStringList artFile = namesOf(ArtworkPaths::ArtFile);

// Leopard and SnowLeopard share the same paths. Only the two art-file rows list entries, and their
// preview entry is the second of them. Plain-file rows leave both empty, which usesArtFile reads
// as a plain-file system.
const std::array<ArtworkRow, 5> rows = {{
    {SystemCode::Leopard, jpegImage, tiffLogo, {}, {}},
    {SystemCode::SnowLeopard, jpegImage, tiffLogo, {}, {}},
    {SystemCode::Lion, textureImage, linenLogo, {}, {}},
    {SystemCode::Lion74, artFile, linenLogo, {QStringLiteral("267-1.png"), QStringLiteral("267-2.png")},
     QStringLiteral("267-2.png")},
    {SystemCode::MountainLion, artFile, linenLogo,
     {QStringLiteral("272-1.png"), QStringLiteral("272-2.png")}, QStringLiteral("272-2.png")},
}};

// Walks from base to the named descendant; see ArtworkLocations for what a missing step yields.
FileHandle descend(const FileHandle& base, const QStringList& names)
{
    // With an empty list of names the walk yields base itself.
    FileHandle handle = base;
    for (const QString& name : names)
        handle = handle.child(name);
    return handle;
}

// Turns an unserved code into MissingObject, so a constructed ArtworkLocations always refers to a
// row of the table.
const ArtworkRow& requireRow(qint32 code)
{
    const ArtworkRow* row = artworkRow(code);
    if (!row)
        throw MissingObject("no artwork locations for this system version code");
    return *row;
}

} // namespace

const ArtworkRow* artworkRow(qint32 code)
{
    // A linear search over the five rows; the codes are distinct, so at most one row matches.
    for (const auto& row : rows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

ArtworkLocations::ArtworkLocations(SystemInfo& system, qint32 code)
    : m_system(system)
    , m_row(requireRow(code))
{
}

FileHandle ArtworkLocations::defaultDesktop(SystemInfo& system)
{
    return descend(system.systemFolder(), jpegImage);
}

FileHandle ArtworkLocations::lionTexture(SystemInfo& system)
{
    return descend(system.systemFolder(), textureImage);
}

FileHandle ArtworkLocations::imageFile() const
{
    return descend(m_system.systemFolder(), m_row.imageFile);
}

FileHandle ArtworkLocations::imageFolder() const
{
    // Drops the last name of the image path, so DefaultDesktop.jpg's three names give the
    // Library/CoreServices folder. Every row's image path has at least one name.
    return descend(m_system.systemFolder(), m_row.imageFile.first(m_row.imageFile.size() - 1));
}

FileHandle ArtworkLocations::logoFile() const
{
    return descend(m_system.systemFolder(), m_row.logoFile);
}

FileHandle ArtworkLocations::workingFolder() const
{
    // The building folder lies beside the final working folder in the same Library folder.
    return m_system.libraryFolder().child(WorkingNames::Folder);
}

FileHandle ArtworkLocations::buildingFolder() const
{
    return m_system.libraryFolder().child(WorkingNames::BuildingFolder);
}

FileHandle ArtworkLocations::freshFolder() const
{
    return libraryItem(WorkingNames::FreshFolder);
}

FileHandle ArtworkLocations::libraryItem(const QString& name) const
{
    return m_system.libraryFolder().child(name);
}

FileHandle ArtworkLocations::originRecord() const
{
    return workingFolder().child(WorkingNames::OriginRecord);
}

FileHandle ArtworkLocations::desktopApple() const
{
    return workingFolder().child(WorkingNames::DesktopApple);
}

FileHandle ArtworkLocations::desktopTemp() const
{
    return workingFolder().child(WorkingNames::DesktopTemp);
}

FileHandle ArtworkLocations::logoApple() const
{
    return workingFolder().child(WorkingNames::LogoApple);
}

FileHandle ArtworkLocations::logoTemp() const
{
    return workingFolder().child(WorkingNames::LogoTemp);
}

FileHandle ArtworkLocations::imageBackup() const
{
    // A backup keeps the system file's own name inside the working subfolder, e.g.
    // DefaultDesktop__Apple/DefaultDesktop.jpg on 10.5.
    return desktopApple().child(m_row.imageFile.last());
}

FileHandle ArtworkLocations::logoBackup() const
{
    return logoApple().child(m_row.logoFile.last());
}

FileHandle ArtworkLocations::imageStaging() const
{
    return desktopTemp().child(m_row.imageFile.last());
}

FileHandle ArtworkLocations::logoStaging() const
{
    return logoTemp().child(m_row.logoFile.last());
}

FileHandle ArtworkLocations::unpackedEntries() const
{
    return desktopTemp().child(WorkingNames::Files);
}

FileHandle ArtworkLocations::repackedArtFile() const
{
    return desktopTemp().child(WorkingNames::RepackedArtFile);
}

FileHandle ArtworkLocations::previewSource() const
{
    // Names an unpacked entry only on art-file rows; plain-file rows have an empty previewEntry.
    return unpackedEntries().child(m_row.previewEntry);
}

FileHandle ArtworkLocations::oldPrefsFolder() const
{
    return m_system.preferencesFolder().child(WorkingNames::OldFolder);
}

FileHandle ArtworkLocations::oldImageBackupFolder() const
{
    return oldPrefsFolder().child(WorkingNames::DesktopApple);
}

FileHandle ArtworkLocations::artFileTool() const
{
    return m_system.resourcesFolder().child(WorkingNames::ArtFileTool);
}
