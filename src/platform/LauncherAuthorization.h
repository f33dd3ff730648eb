#pragma once

#include "AuthorizationServices.h"

#include <QString>
#include <filesystem>

// Authorization off the Mac: every command goes through the program's launcher, started either
// under an elevation tool (pkexec, which asks for an administrator's password through polkit) or
// directly (for a root folder the user owns, or when the program already runs as root). The
// launcher writes one marker byte once it runs and the command is starting; only then does the
// start count as a success, and the marker never reaches the stream.
class LauncherAuthorization : public AuthorizationServices {
public:
    // elevator: the elevation tool's path or name on PATH; empty runs the launcher directly.
    // launcher: the launcher executable, in its exact bytes.
    LauncherAuthorization(std::filesystem::path launcher, QString elevator);
    LauncherAuthorization(const QString& launcher, QString elevator)
        : LauncherAuthorization(std::filesystem::path(launcher.toStdString()), std::move(elevator))
    {
    }

    OSStatus create(AuthorizationRef* reference) override;
    QCoro::Task<ExecuteResult> executeWithPrivileges(AuthorizationRef reference, QByteArray tool,
                                                     const char* const* arguments) override;
    void free(AuthorizationRef reference) override;

private:
    QByteArray m_launcher;
    QByteArray m_elevator;
    AuthorizationRef m_lastReference = 0;
};
