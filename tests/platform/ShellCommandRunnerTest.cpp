/*
 * Runs shell commands through ShellCommandRunner and awaits the coroutine task each run returns.
 * One test checks the file a finished command wrote. Two tests start a command that puts sleep in
 * the background, writes its pid to a file and waits for it. They then check that the sleeper is
 * killed when the runner is destroyed or when the static endAllCommands is called, and that the
 * task still completes. pidIn reads that pid file, and the tests poll it until it holds a number.
 */
#include "platform/ShellCommandRunner.h"

#include "support/AwaitTask.h"
#include "support/Processes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Yields 0 while the file is missing or still empty, since toInt of empty text is 0; callers poll
// until the result is positive.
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
        // The output path goes in as a second argument to run rather than pasted into the command
        // text, unlike the tests below.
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
        // The shell waits on its background sleep, so the command lasts about 30 seconds; the pid
        // file is the only way the test learns the sleeper's pid.
        QCoro::Task<> task = runner->run("sleep 30 & echo $! >" + QFile::encodeName(pidFile) + "; wait");
        QTRY_VERIFY_WITH_TIMEOUT(pidIn(pidFile) > 0, 5000);
        const pid_t sleeper = pidIn(pidFile);
        QVERIFY(isRunning(sleeper));
        // Destroying the runner while the task is still pending is the case under test.
        runner.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(sleeper), 2000);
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
        // Called statically while the runner is still alive, so it must reach commands of runners
        // it was never given.
        ShellCommandRunner::endAllCommands();
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(sleeper), 2000);
        QVERIFY(awaitTask(std::move(task), 5000));
    }
};

QTEST_GUILESS_MAIN(ShellCommandRunnerTest)
#include "ShellCommandRunnerTest.moc"
