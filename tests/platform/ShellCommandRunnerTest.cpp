#include "platform/ShellCommandRunner.h"

#include "support/AwaitTask.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>

namespace {

// A process that is gone, or only waits to be reaped, no longer runs.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

pid_t pidIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

} // namespace

class ShellCommandRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void runsTheCommandToItsEnd()
    {
        QTemporaryDir dir;
        ShellCommandRunner runner;
        const QByteArray out = QFile::encodeName(dir.filePath(QStringLiteral("out")));
        QVERIFY(awaitTask(runner.run("printf done >", out)));
        QFile file(dir.filePath(QStringLiteral("out")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("done"));
    }

    // A command still running when the program quits, and whatever it started, ends with it.
    void aRunningCommandEndsWithItsRunner()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        auto runner = std::make_unique<ShellCommandRunner>();
        QCoro::Task<> task = runner->run("sleep 30 & echo $! >" + QFile::encodeName(pidFile) + "; wait");
        QTRY_VERIFY_WITH_TIMEOUT(pidIn(pidFile) > 0, 5000);
        const pid_t sleeper = pidIn(pidFile);
        QVERIFY(running(sleeper));
        runner.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!running(sleeper), 2000);
        // The command's coroutine ends cleanly although its runner is gone.
        QVERIFY(awaitTask(std::move(task), 5000));
    }

    void endAllCommandsEndsEveryRunnersCommands()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        ShellCommandRunner runner;
        QCoro::Task<> task = runner.run("sleep 30 & echo $! >" + QFile::encodeName(pidFile) + "; wait");
        QTRY_VERIFY_WITH_TIMEOUT(pidIn(pidFile) > 0, 5000);
        const pid_t sleeper = pidIn(pidFile);
        ShellCommandRunner::endAllCommands();
        QTRY_VERIFY_WITH_TIMEOUT(!running(sleeper), 2000);
        QVERIFY(awaitTask(std::move(task), 5000));
    }
};

QTEST_GUILESS_MAIN(ShellCommandRunnerTest)
#include "ShellCommandRunnerTest.moc"
