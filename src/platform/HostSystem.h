#pragma once

#include "SystemInfo.h"

#include <QString>
#include <optional>

// How system files are changed: under pkexec, which asks for an administrator's password, or
// directly, for a root folder the user owns or when the program runs as root.
enum class Elevation { Pkexec, None };

// Where the program looks off the Mac: a root folder holding the system volume, a home folder
// holding the user's Library, and overrides for what only the running Mac could tell.
struct HostOptions {
    QString root = QStringLiteral("/");
    QString home;                         // the user's home folder
    std::optional<QString> systemVersion; // e.g. "10.8.2", instead of SystemVersion.plist
    std::optional<QSize> screen;          // instead of the primary screen's size
    QString executable;                   // the program's own executable file
    Elevation elevation = Elevation::Pkexec;
};

class HostSystem : public SystemInfo {
public:
    explicit HostSystem(HostOptions options);

    std::optional<qint32> systemVersion() override;
    QSize mainScreenSize() override;
    FileHandle systemFolder() override;
    FileHandle libraryFolder() override;
    FileHandle preferencesFolder() override;
    FileHandle executableFile() override;
    FileHandle resourcesFolder() override;

private:
    HostOptions m_options;
};
