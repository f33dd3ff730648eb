#pragma once

#include "TestLog.h"

#include "platform/AuthorizationServices.h"
#include "platform/LauncherAuthorization.h"

#include <QByteArray>
#include <QList>
#include <deque>
#include <functional>
#include <memory>

// What a scripted start of a privileged command does.
struct ScriptedStart {
    enum Kind {
        RunLauncher, // the build's launcher carries out the command for real, without elevation
        Started,     // a fake command: output, then its end when `ends` says so
        Refused,     // the start fails with `status` (-60006 is the user's cancel)
    };
    Kind kind = RunLauncher;
    OSStatus status = AuthorizationStatus::Denied;
    QByteArray output;
    bool ends = true; // false: the command runs until the test calls FakeCommand::finish()
    CommandEnd end;   // how the command ends, for a step that waits for it
    std::function<void()> effect; // what a fake command does to the files as it starts

    static ScriptedStart started(QByteArray output = {}, bool ends = true)
    {
        return {Started, AuthorizationStatus::Success, std::move(output), ends, {}, {}};
    }
    static ScriptedStart running(QByteArray output = {}) { return started(std::move(output), false); }
    static ScriptedStart refused(OSStatus status) { return {Refused, status, {}, true, {}, {}}; }
    // A command that starts and then fails, writing reason to its standard error.
    static ScriptedStart failing(CommandFailure failure, QByteArray reason = {})
    {
        return {Started, AuthorizationStatus::Success, {}, true, CommandEnd{true, failure, std::move(reason)}, {}};
    }
};

// The fake command behind a Started stream: what it has written, what it received.
struct FakeCommand {
    QByteArray output;
    bool ended = false;
    CommandEnd end; // what a wait for its end answers once it has ended
    bool closed = false;
    QByteArray received;       // bytes written to its standard input
    QList<qint64> readResults; // each read's result, in order
    void finish() { ended = true; }
};

// The authorization services for tests: each start takes the next scripted step (RunLauncher
// when the script is empty) and is recorded with its exact arguments.
class ScriptedAuthorization : public AuthorizationServices {
public:
    // root: the volume's root folder that RunLauncher steps confine the launcher to, as each
    // starts.
    ScriptedAuthorization(QString launcher, LauncherAuthorization::RootSource root);
    // RunLauncher steps then run the launcher under this elevation tool (a stand-in pkexec).
    void useElevator(const QString& elevator)
    {
        m_launcher = LauncherAuthorization(m_launcherPath.toStdString(), elevator, m_root);
    }
    // RunLauncher steps then run this launcher instead (the build's stepped one, say), directly.
    void useLauncher(const QString& launcher)
    {
        m_launcherPath = launcher;
        m_launcher = LauncherAuthorization(launcher.toStdString(), QString(), m_root);
    }

    OSStatus create(AuthorizationRef* reference) override;
    QCoro::Task<ExecuteResult> executeWithPrivileges(AuthorizationRef reference, QByteArray tool,
                                                     const char* const* arguments) override;
    void free(AuthorizationRef reference) override;

    struct Call {
        AuthorizationRef reference;
        QByteArray tool;
        QList<QByteArray> arguments;
    };

    std::deque<ScriptedStart> script;
    OSStatus createStatus = AuthorizationStatus::Success; // what the next create answers
    QList<Call> calls;
    QList<std::shared_ptr<FakeCommand>> commands; // one per Started step
    int creates = 0;
    QList<AuthorizationRef> freed;
    TestLog* log = nullptr; // each start as "privileged TOOL ARG..."

private:
    QString m_launcherPath;
    LauncherAuthorization::RootSource m_root;
    LauncherAuthorization m_launcher;
};
