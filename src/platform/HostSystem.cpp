#include "HostSystem.h"

#include "MissingObject.h"
#include "SystemVersion.h"

#include <QGuiApplication>
#include <QScreen>

HostSystem::HostSystem(HostOptions options)
    : m_options(std::move(options))
{
    // Absolute paths keep every command line the program forms free of a leading "-" or a
    // dependence on the working directory.
    const auto absolute = [](std::filesystem::path& path) {
        std::error_code error;
        if (!path.empty())
            path = std::filesystem::absolute(path, error).lexically_normal();
    };
    absolute(m_options.root);
    absolute(m_options.home);
    absolute(m_options.executable);
}

std::optional<qint32> HostSystem::systemVersion()
{
    if (m_options.systemVersion)
        return encodeSystemVersion(*m_options.systemVersion);
    if (!m_systemVersion)
        m_systemVersion = readSystemVersion();
    return *m_systemVersion;
}

std::optional<qint32> HostSystem::readSystemVersion()
{
    try {
        const FileHandle plist = systemFolder()
                                     .child(QStringLiteral("Library"))
                                     .child(QStringLiteral("CoreServices"))
                                     .child(QStringLiteral("SystemVersion.plist"));
        const auto content = plist.isEmpty() ? std::nullopt : plist.readAll(kMaxVersionFileBytes);
        if (!content)
            return std::nullopt;
        const auto version = productVersionFromPlist(*content);
        return version ? encodeSystemVersion(*version) : std::nullopt;
    } catch (const MissingObject&) {
        return std::nullopt;
    }
}

QSize HostSystem::mainScreenSize()
{
    if (m_options.screen)
        return *m_options.screen;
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
    const FileHandle contents = executableFile().parent().parent();
    return contents.isEmpty() ? FileHandle() : contents.child(QStringLiteral("Resources"));
}

bool HostSystem::claimHome()
{
    const FileHandle library = libraryFolder();
    if (library.isEmpty())
        return true;
    return m_homeLock.claim(library.nativePath()) != HomeLock::Result::HeldElsewhere;
}
