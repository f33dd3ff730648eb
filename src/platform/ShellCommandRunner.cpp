#include "ShellCommandRunner.h"

#include <QCoro/QCoroProcess>
#include <QProcess>

QCoro::Task<> ShellCommandRunner::run(QByteArray command, QByteArray parameters)
{
    QByteArray script = parameters.isEmpty() ? command : command + ' ' + parameters;
    script += '\n';
    QProcess shell;
    shell.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-s")});
    auto process = qCoro(shell);
    if (!co_await process.waitForStarted())
        co_return;
    shell.write(script);
    shell.closeWriteChannel();
    co_await process.waitForFinished(-1);
}
