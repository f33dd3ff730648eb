#pragma once

#include "platform/AuthorizationServices.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <memory>

// Runs one command-line tool with administrator rights and collects what it writes. Starting is
// awaited and returns once the tool runs or was refused; the output is drained by Poll, which the
// owner's timer calls. Shows no messages: all wording belongs to the callers.
class AuthorizationShell : public QObject {
    Q_OBJECT
public:
    explicit AuthorizationShell(AuthorizationServices& services, QObject* parent = nullptr);
    ~AuthorizationShell() override;

    QCoro::Task<bool> AuthorizeAndExecute(QByteArray toolPath, QList<QByteArray> arguments);
    void Poll();
    QByteArray ReadAll();
    void Destructor();
    void Write(const QByteArray& text);
    void WriteLine(const QByteArray& text);
    qint32 ErrorNumber() const { return errNum; }

    bool isLive() const { return IsLive; }
    // Resumes once the last started command has ended, or after limit, and tells how it ended;
    // also when Poll has already found its end. Leaves the end of the stream for Poll to find.
    QCoro::Task<CommandEnd> waitForCommandEnd(std::chrono::milliseconds limit);

signals:
    void DataAvailable(AuthorizationShell* sender);
    void Completed(AuthorizationShell* sender);

private:
    AuthorizationServices& m_services;
    QByteArray buffer;
    // Shared with a step that waits for the command's end while Poll may close the stream.
    std::shared_ptr<PrivilegedStream> file;
    // The last started command, kept after Poll has closed its stream until the next start, so
    // that its step still learns how it ended.
    std::shared_ptr<PrivilegedStream> m_lastCommand;
    AuthorizationRef authRef = 0;
    qint32 errNum = 0;
    bool IsLive = false;
};
