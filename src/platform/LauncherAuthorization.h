#pragma once

#include "AuthorizationServices.h"

#include <QString>
#include <filesystem>
#include <functional>

// Authorization off the Mac: every command goes through the program's launcher, started either
// under an elevation tool (pkexec, which asks for an administrator's password through polkit) or
// directly (for a root folder the user owns, or when the program already runs as root). The
// launcher is told the volume's root and decides itself what it may replace there. It writes one
// marker byte once it has accepted the command and starts it; only then does the start count as
// a success, and the marker never reaches the stream. Its exit status then tells how the command
// ended.
class LauncherAuthorization : public AuthorizationServices {
public:
    // The volume's root folder, which the commands' destinations are inside, asked for as each
    // command starts: the volume is found, or chosen, after the program has started.
    using RootSource = std::function<std::filesystem::path()>;

    // launcher: the launcher executable, in its exact bytes. elevator: the elevation tool's path
    // or name on PATH; empty runs the launcher directly. ownedRunsDirectly: a volume whose root
    // folder the user owns, or any when the program runs as root, needs no elevation either.
    LauncherAuthorization(std::filesystem::path launcher, QString elevator, RootSource root,
                          bool ownedRunsDirectly = false);
    // For one root folder, fixed.
    LauncherAuthorization(const QString& launcher, QString elevator, const std::filesystem::path& root);

    OSStatus create(AuthorizationRef* reference) override;
    QCoro::Task<ExecuteResult> executeWithPrivileges(AuthorizationRef reference, QByteArray tool,
                                                     const char* const* arguments) override;
    void free(AuthorizationRef reference) override;

private:
    QByteArray m_launcher;
    QByteArray m_elevator;
    RootSource m_root;
    bool m_ownedRunsDirectly = false;
    AuthorizationRef m_lastReference = 0;
};
