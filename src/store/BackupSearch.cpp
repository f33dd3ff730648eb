#include "BackupSearch.h"

#include "app/ArtworkLocations.h"
#include "app/SystemCode.h"
#include "platform/ArtFileCheck.h"
#include "platform/ItemExists.h"
#include "platform/PictureFormat.h"
#include "platform/SystemInfo.h"
#include "platform/VolumeHome.h"

#include <QBuffer>
#include <QImageReader>

namespace fs = std::filesystem;

namespace {

// Enough for any real Mac's users, or any one account's volumes; a volume with more is not
// read to its end at every first start.
constexpr int kMostUsers = 64;
constexpr int kMostHomes = 256;

const QString kUsers = QStringLiteral("Users");
const QString kLibrary = QStringLiteral("Library");
const QString kPreferences = QStringLiteral("Preferences");

bool isUuidKey(const QString& key)
{
    return key.startsWith(QLatin1String("uuid-"));
}

// The item itself must be a regular file within the limit, never a link: a link would make a
// system file, or anything else, pass for a backup.
bool plainFile(const FileHandle& file)
{
    return resolvesAndExists(file) && !file.isLink() && file.isRegularFile(kMaxVolumeFileBytes);
}

} // namespace

BackupSearch::BackupSearch(const ArtworkLocations& locations, SystemInfo& system)
    : m_code(locations.row().code)
    , m_imageName(locations.row().imageFile.last())
    , m_logoName(locations.row().logoFile.last())
    , m_artEntries(locations.row().artEntries)
    , m_now(BackupOrigin::current(system))
    , m_volumeRoot(system.volumeRoot())
    , m_accountHome(system.accountHome())
    , m_scratch(locations.libraryItem(WorkingNames::FoundFolder))
{
    const FileHandle library = system.libraryFolder();
    if (!library.isEmpty())
        m_ownHome = library.parent().nativePath().lexically_normal();
}

std::optional<BackupSearch::Found> BackupSearch::find() const
{
    struct Place {
        FileHandle folder;
        bool imageOnly;
        RecordRule rule;
    };
    std::vector<Place> places;
    // Taken on the Mac before this computer ever saw the volume: the truest originals there are.
    const FileHandle users = FileHandle::volumeRoot(m_volumeRoot).child(kUsers);
    const std::vector<FileHandle> accounts = users.isEmpty() || !users.isFolder() ? std::vector<FileHandle>() : users.entries();
    for (size_t i = 0; i < accounts.size() && i < size_t(kMostUsers); ++i) {
        const FileHandle library = accounts[i].child(kLibrary);
        if (library.isEmpty())
            continue;
        places.push_back({library.child(WorkingNames::Folder), false, RecordRule::Optional});
        const FileHandle preferences = library.child(kPreferences);
        if (!preferences.isEmpty())
            places.push_back({preferences.child(WorkingNames::OldFolder), true, RecordRule::Optional});
    }
    // Given a home of its own, the volume may have had another before: its key names the path it
    // was mounted at, or an earlier build kept every volume's backups in the account's Library.
    // A home given by the person is the one they mean.
    const fs::path volumeHomes = VolumeHome::volumesFolder().lexically_normal();
    if (!volumeHomes.empty() && m_ownHome.parent_path() == volumeHomes) {
        if (!m_accountHome.empty())
            places.push_back({FileHandle(m_accountHome / "Library" / WorkingNames::Folder.toStdString()), false,
                              RecordRule::Optional});
        // Another home only says whose it is by its record.
        const FileHandle homes(volumeHomes);
        const std::vector<FileHandle> keys = homes.isFolder() ? homes.entries() : std::vector<FileHandle>();
        for (size_t i = 0; i < keys.size() && i < size_t(kMostHomes); ++i) {
            if (keys[i].nativePath() != m_ownHome)
                places.push_back({FileHandle(keys[i].nativePath() / "Library" / WorkingNames::Folder.toStdString()),
                                  false, RecordRule::Required});
        }
    }
    for (const Place& place : places) {
        Found found{place.folder, place.imageOnly, std::nullopt};
        if (check(place.folder, place.imageOnly, place.rule, &found.origin) == Fit::Fits)
            return found;
    }
    return std::nullopt;
}

std::optional<BackupSearch::Found> BackupSearch::examine(const fs::path& path, QString* why) const
{
    const FileHandle folder = onVolume(path);
    Found found{folder, !folder.isEmpty() && folder.name() == WorkingNames::OldFolder, std::nullopt};
    switch (check(folder, found.imageOnly, RecordRule::Optional, &found.origin)) {
    case Fit::Fits:
        return found;
    case Fit::NoBackup:
        *why = QStringLiteral("it holds no backup of this system's login image and logo (%1 and %2)")
                   .arg(m_imageName, m_logoName);
        break;
    case Fit::OtherSystem:
        *why = QStringLiteral("its record says it came from %1, not from %2")
                   .arg(found.origin ? found.origin->description() : QString(), m_now.description());
        break;
    case Fit::Unreadable:
        *why = QStringLiteral("its record cannot be read");
        break;
    case Fit::NotCopied:
        *why = QStringLiteral("its files could not be copied into %1 to be checked").arg(m_scratch.displayPath());
        break;
    case Fit::NotWellFormed:
        *why = QStringLiteral("its files are not a whole login image and logo of this system's kind");
        break;
    }
    return std::nullopt;
}

FileHandle BackupSearch::onVolume(const fs::path& path) const
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error).lexically_normal();
    const fs::path root = m_volumeRoot.lexically_normal();
    const fs::path inside = absolute.lexically_relative(root);
    // A folder on the volume is read as every other item of it is: confined to it.
    if (inside.empty() || *inside.begin() == "..")
        return FileHandle(absolute);
    FileHandle handle = FileHandle::volumeRoot(root);
    for (const fs::path& name : inside) {
        if (handle.isEmpty())
            break;
        if (name != ".")
            handle = handle.child(name);
    }
    return handle;
}

bool BackupSearch::recordFits(const BackupOrigin& origin) const
{
    if (origin.productVersion != m_now.productVersion || origin.buildVersion != m_now.buildVersion)
        return false;
    if (origin.volumeKey == m_now.volumeKey)
        return true;
    // A volume keyed by its path has another key wherever it is mounted, so its name has to do;
    // two UUIDs that differ are two file systems for certain.
    return origin.volumeName == m_now.volumeName && !(isUuidKey(origin.volumeKey) && isUuidKey(m_now.volumeKey));
}

BackupSearch::Fit BackupSearch::check(const FileHandle& folder, bool imageOnly, RecordRule rule,
                                      std::optional<BackupOrigin>* origin) const
{
    if (!resolvesAndExists(folder) || !folder.isFolder() || m_scratch.isEmpty())
        return Fit::NoBackup;
    // The earlier version kept the login image of 10.5 and 10.6 only.
    if (imageOnly && !SystemCode::usesTiffLogo(m_code))
        return Fit::NoBackup;
    const FileHandle image = folder.child(WorkingNames::DesktopApple).child(m_imageName);
    const FileHandle logo = imageOnly ? FileHandle() : folder.child(WorkingNames::LogoApple).child(m_logoName);
    if (!plainFile(image) || (!imageOnly && !plainFile(logo)))
        return Fit::NoBackup;
    const FileHandle record = folder.child(WorkingNames::OriginRecord);
    if (resolvesAndExists(record)) {
        *origin = BackupOrigin::read(record);
        if (!*origin)
            return Fit::Unreadable;
        if (!recordFits(**origin))
            return Fit::OtherSystem;
    } else if (rule == RecordRule::Required) {
        return Fit::NoBackup;
    }
    const Fit imageFit = copyChecked(image, WorkingNames::DesktopApple);
    if (imageFit != Fit::Fits || imageOnly)
        return imageFit;
    return copyChecked(logo, WorkingNames::LogoApple);
}

// A copy that could not be made says nothing of the file: it is told apart from a file that was
// copied and is no whole picture.
BackupSearch::Fit BackupSearch::copyChecked(const FileHandle& file, const QString& subfolder) const
{
    if (!m_scratch.exists() && !m_scratch.createFolder())
        return Fit::NotCopied;
    // Resolved only once the scratch folder is there.
    const FileHandle folder = m_scratch.child(subfolder);
    if (folder.isEmpty() || (!folder.exists() && !folder.createFolder()))
        return Fit::NotCopied;
    const FileHandle copy = folder.child(file.name());
    if (resolvesAndExists(copy))
        copy.remove();
    if (!file.copyInto(folder))
        return Fit::NotCopied;
    return wellFormed(copy, subfolder == WorkingNames::DesktopApple) ? Fit::Fits : Fit::NotWellFormed;
}

bool BackupSearch::wellFormed(const FileHandle& copy, bool image) const
{
    if (image && !m_artEntries.isEmpty())
        return artFileNames(copy, m_artEntries);
    const std::optional<QByteArray> bytes = copy.readAll(kMaxVolumeFileBytes);
    if (!bytes)
        return false;
    PictureFormat wanted = PictureFormat::Png;
    if (SystemCode::usesTiffLogo(m_code))
        wanted = image ? PictureFormat::Jpeg : PictureFormat::Tiff;
    if (sniffPictureFormat(bytes->left(64)) != wanted)
        return false;
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader(&buffer);
    return withinPictureLimit(reader.size());
}

QString BackupSearch::offerText(const Found& found)
{
    const QString from = found.origin
                             ? QStringLiteral("Its record says it was taken from %1.").arg(found.origin->description())
                             : QStringLiteral("It has no record of where it came from; its files are whole pictures "
                                              "of the kind this system uses.");
    const QString what = found.imageOnly
                             ? QStringLiteral("It holds the login image only; the logo is backed up as the system "
                                              "shows it now.\n\n")
                             : QString();
    return QStringLiteral("A backup of this system's login artwork already exists:\n\n%1\n\n%2\n\n%3"
                          "Use it as the original artwork that “Reset to default” puts back? It is copied, and "
                          "stays where it is. Otherwise Sceneva backs up the artwork the system shows now, which "
                          "may be a picture installed since.")
        .arg(found.folder.displayPath(), from, what);
}
