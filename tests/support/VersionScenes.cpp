#include "VersionScenes.h"

#include "TestFiles.h"
#include "app/ArtworkPaths.h"
#include "platform/HomeLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <filesystem>
#include <map>
#include <memory>

namespace fs = std::filesystem;

// System files, relative to the volume's root.
namespace {
QString systemFile(std::string_view path)
{
    return QString::fromStdString(ArtworkPaths::fromRoot(path));
}
} // namespace

extern const QString kJpegImage = systemFile(ArtworkPaths::JpegImage);
extern const QString kTiffLogo = systemFile(ArtworkPaths::TiffLogo);
extern const QString kTexture = systemFile(ArtworkPaths::TextureImage);
extern const QString kLinenLogo = systemFile(ArtworkPaths::LinenLogo);
extern const QString kArtFile = systemFile(ArtworkPaths::ArtFile);
extern const QString kVersionFile = systemFile(ArtworkPaths::VersionFile);

// The Library folder's relative paths below the home folder.
extern const QString kWorking = QStringLiteral("Library/com.dravik.sceneva");
extern const QString kOldPrefs = QStringLiteral("Library/Preferences/com.dravik.Prefs");


const Generation& generationOf(const QString& version)
{
    const QString classicLogoFolder = QStringLiteral("System/Library/CoreServices/SecurityAgentPlugins");
    const QString loginUiFolder = QStringLiteral("System/Library/PrivateFrameworks/LoginUIKit.framework");
    static const QList<Generation> generations = {
        {QStringLiteral("10.5"), 105, kJpegImage, kTiffLogo, {}, classicLogoFolder},
        {QStringLiteral("10.6"), 106, kJpegImage, kTiffLogo, {}, classicLogoFolder},
        {QStringLiteral("10.7"), 107, kTexture, kLinenLogo, {}, loginUiFolder},
        {QStringLiteral("10.7.4"), 1074, kArtFile, kLinenLogo, QStringLiteral("267-2.png"), loginUiFolder},
        {QStringLiteral("10.8"), 1080, kArtFile, kLinenLogo, QStringLiteral("272-2.png"), loginUiFolder},
    };
    for (const Generation& row : generations) {
        if (row.version == version)
            return row;
    }
    qFatal("no generation for %s", qPrintable(version));
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString folderOf(const QString& path)
{
    return path.left(path.lastIndexOf(u'/'));
}

// Every item below folder, relative to it, folders with a trailing slash. Hidden items count:
// a half-finished copy left behind is exactly what this should show. The running program's lock
// on the home is left out; the tests of the lock look for it themselves.
QStringList tree(const QString& folder)
{
    QStringList items;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() == QLatin1String(HomeLock::FileName))
            continue;
        QString item = QDir(folder).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink())
            item += u'/';
        items << item;
    }
    items.sort();
    return items;
}

// tree() with each file's content digest, to tell that nothing below folder changed.
QStringList digest(const QString& folder)
{
    QStringList items = tree(folder);
    for (QString& item : items) {
        if (!item.endsWith(u'/'))
            item += u' ' + QCryptographicHash::hash(bytesOf(folder + u'/' + item), QCryptographicHash::Sha1).toHex();
    }
    return items;
}

QStringList prefixed(const QString& prefix, const QStringList& items)
{
    QStringList result;
    for (const QString& item : items)
        result << prefix + item;
    return result;
}

QStringList sorted(QStringList items)
{
    items.sort();
    return items;
}

Unpacked::Unpacked(const QString& artFile)
{
    m_valid = m_dir.isValid()
              && QProcess::execute(QStringLiteral(SCENEVA_BALLOONHELP), {QStringLiteral("-d"), artFile, m_dir.path()})
                     == 0;
}

QStringList Unpacked::names() const
{
    return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Writing a volume runs the demo tool (and the art-file tool), so each version is written once
// and copied for every test, which may then change its copy.
const DemoVolume& pristine(const QString& version)
{
    static std::map<QString, std::unique_ptr<DemoVolume>> volumes;
    auto& volume = volumes[version];
    if (!volume)
        volume = std::make_unique<DemoVolume>(version);
    return *volume;
}

Scene::Scene(const QString& version)
    : m_generation(generationOf(version))
{
    const DemoVolume& volume = pristine(version);
    if (!volume.isValid() || !m_dir.isValid())
        return;
    std::error_code error;
    fs::copy(volume.root().toStdString(), root().toStdString(), fs::copy_options::recursive, error);
    m_valid = !error && QDir().mkpath(home() + QStringLiteral("/Library/Preferences"));
}

Scene::~Scene()
{
    std::error_code ignored;
    fs::remove_all(QFile::encodeName(m_dir.path()).toStdString(), ignored);
}

QString Scene::working(const QString& relative) const
{
    return inHome(kWorking) + (relative.isEmpty() ? QString() : u'/' + relative);
}

QString Scene::imageBackup() const
{
    return working(QStringLiteral("DefaultDesktop__Apple/") + fileName(m_generation.image));
}

QString Scene::logoBackup() const
{
    return working(QStringLiteral("DefaultLogo__Apple/") + fileName(m_generation.logo));
}
