/*
 * Answers the program's questions about the system from HostOptions, whose root, home and
 * executable are made absolute at construction and again whenever useVolumeRoot or useHome
 * replaces them. Folders are built as FileHandle chains under the root, home or executable. The
 * version, release and volume key are read on first use and cached, and useVolumeRoot clears all
 * three so that the next call reads the new volume. A version or screen size given in the options
 * takes the place of what the running system reports.
 */
#include "HostSystem.h"

#include "MissingObject.h"
#include "SystemVersion.h"
#include "VolumeHome.h"

#include <QGuiApplication>
#include <QScreen>

namespace fs = std::filesystem;

namespace {

// Absolute paths keep every command line the program forms free of a leading "-" or a
// dependence on the working directory.
fs::path absolutePath(fs::path path)
{
    // The error is ignored: an empty path is returned as it is, and "/a/./b/../c" comes back as
    // "/a/c".
    std::error_code error;
    return path.empty() ? path : fs::absolute(path, error).lexically_normal();
}

} // namespace

HostSystem::HostSystem(HostOptions options)
    : m_options(std::move(options))
    , m_volumes(m_options.mountInfo)
{
    m_options.root = absolutePath(m_options.root);
    m_options.home = absolutePath(m_options.home);
    m_options.executable = absolutePath(m_options.executable);
}

std::optional<qint32> HostSystem::systemVersion()
{
    // A version given in the options skips the cache and is encoded again on every call.
    if (m_options.systemVersion)
        return encodeSystemVersion(*m_options.systemVersion);
    // The outer optional records that a read happened, so a missing or unreadable version is
    // cached as nullopt and not read again.
    if (!m_systemVersion)
        m_systemVersion = readSystemVersion();
    return *m_systemVersion;
}

std::optional<qint32> HostSystem::readSystemVersion()
{
    const auto release = systemRelease();
    return release ? encodeSystemVersion(release->productVersion) : std::nullopt;
}

std::optional<SystemRelease> HostSystem::systemRelease()
{
    if (m_systemRelease)
        return *m_systemRelease;
    // Emplaced before reading, so a MissingObject or a file with no content leaves a cached
    // nullopt.
    m_systemRelease.emplace();
    try {
        const FileHandle plist = systemFolder()
                                     .child(QStringLiteral("Library"))
                                     .child(QStringLiteral("CoreServices"))
                                     .child(QStringLiteral("SystemVersion.plist"));
        const auto content = plist.isEmpty() ? std::nullopt : plist.readAll(kMaxVersionFileBytes);
        if (content)
            *m_systemRelease = systemReleaseFromPlist(*content);
    } catch (const MissingObject&) {
    }
    return *m_systemRelease;
}

QSize HostSystem::mainScreenSize()
{
    if (m_options.screen)
        return *m_options.screen;
    // With no primary screen, an empty QSize is returned.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return {};
}

FileHandle HostSystem::systemFolder()
{
    return FileHandle::volumeRoot(m_options.root).child(QStringLiteral("System"));
}

FileHandle HostSystem::libraryFolder()
{
    // Every Mac home has its Library folder; a Linux home usually has none, so it is made the
    // first time it is needed. A home folder that does not exist stays unresolved.
    const FileHandle library =
        m_options.home.empty() ? FileHandle() : FileHandle(m_options.home).child(QStringLiteral("Library"));
    if (!library.isEmpty() && !library.exists())
        library.createFolder();
    return library;
}

FileHandle HostSystem::preferencesFolder()
{
    const FileHandle library = libraryFolder();
    return library.isEmpty() ? FileHandle() : library.child(QStringLiteral("Preferences"));
}

FileHandle HostSystem::executableFile()
{
    return FileHandle(m_options.executable);
}

FileHandle HostSystem::resourcesFolder()
{
    if (m_options.executable.empty())
        return {};
    // For example, /x/App/Contents/MacOS/prog gives /x/App/Contents/Resources.
    const FileHandle contents = executableFile().parent().parent();
    return contents.isEmpty() ? FileHandle() : contents.child(QStringLiteral("Resources"));
}

fs::path HostSystem::volumeRoot()
{
    return m_options.root;
}

void HostSystem::useVolumeRoot(fs::path root)
{
    m_options.root = absolutePath(std::move(root));
    m_systemVersion.reset();
    m_systemRelease.reset();
    m_volumeKey.clear();
}

void HostSystem::useHome(fs::path home)
{
    // Only the first call records a home, so accountHome returns the one in use before any useHome
    // call, and an empty path until then.
    if (m_accountHome.empty())
        m_accountHome = m_options.home;
    m_options.home = absolutePath(std::move(home));
}

fs::path HostSystem::accountHome()
{
    return m_accountHome;
}

QString HostSystem::volumeKey()
{
    // A key found empty is looked up again on the next call.
    if (m_volumeKey.isEmpty())
        m_volumeKey = VolumeHome::keyOf(m_options.root, m_volumes);
    return m_volumeKey;
}

QString HostSystem::volumeName()
{
    return VolumeHome::nameOf(m_options.root);
}

Volumes& HostSystem::volumes()
{
    return m_volumes;
}

QDateTime HostSystem::currentTime()
{
    return QDateTime::currentDateTime();
}

bool HostSystem::claimHome()
{
    const FileHandle library = libraryFolder();
    // With no home there is nothing to lock, so the claim succeeds.
    if (library.isEmpty())
        return true;
    // Only a lock another process holds refuses the home; every other result counts as claimed.
    return m_homeLock.claim(library.nativePath()) != HomeLock::Result::HeldElsewhere;
}
