#include "platform/ProgramRunner.h"

#include "support/ArgvRecords.h"
#include "support/AwaitTask.h"
#include "support/Processes.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <memory>

namespace {

pid_t pidIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

// A run whose end is awaited as a plain task.
QCoro::Task<> ran(QCoro::Task<ProgramEnd> run)
{
    co_await std::move(run);
}

// A shell that starts a long sleeper in the background, writes its pid and waits for it.
QCoro::Task<> startSleeper(ProgramRunner& runner, const QString& pidFile)
{
    return ran(runner.run("sh", {"-c", "sleep 30 & echo $! >\"$1\"; wait", "sh", QFile::encodeName(pidFile)}));
}

} // namespace

class ProgramRunnerTest : public QObject {
    Q_OBJECT

private slots:
    // Each argument arrives whole and byte for byte, started by this process itself: no shell
    // stands in between to read a quote, a dollar or a byte that is not UTF-8.
    void eachArgumentReachesTheProgramExactly()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("argv"));
        qputenv("SCENEVA_ARGV_LOG", QFile::encodeName(log));
        const QList<QByteArray> arguments{"a b", "'q' \"d\"", "$(touch x)", "`y`", "line\nbreak", "-rf",
                                          "caf\xe9", "a\xa5\\;z", "", "*"};
        ProgramRunner runner;
        QVERIFY(awaitTask(ran(runner.run(SCENEVA_ARGV_RECORDER, arguments))));
        const QList<ArgvRecord> records = readArgvRecords(log);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().argv, QList<QByteArray>{SCENEVA_ARGV_RECORDER} + arguments);
        QCOMPARE(records.first().parent, QFile::encodeName(QCoreApplication::applicationFilePath()));
        QVERIFY(!QFile::exists(QStringLiteral("x")));
    }

    void aProgramWithoutASlashIsLookedUpInPath()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        ProgramRunner runner;
        QVERIFY(awaitTask(ran(runner.run("touch", {QFile::encodeName(out)}))));
        QVERIFY(QFile::exists(out));
    }

    void aMissingProgramEndsTheRunAtOnce()
    {
        ProgramRunner runner;
        const auto end = awaitValue(runner.run("/nonexistent/sceneva-no-such-tool", {"x"}), 2000);
        QVERIFY(end);
        QCOMPARE(end->startError, ENOENT);
        QVERIFY(!end->succeeded());
        QCOMPARE(end->cause(), QStringLiteral("could not be started: No such file or directory"));
    }

    // How a program ended comes back with the start of its standard error, which also still
    // reaches the program's own standard error (the log).
    void tellsHowTheProgramEnded_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QByteArray>("errors");
        QTest::addColumn<QString>("cause");
        QTest::newRow("success") << QByteArray("exit 0") << 0 << 0 << QByteArray() << QStringLiteral("exit status 0");
        QTest::newRow("status and reason")
            << QByteArray("echo 'progress' >&2; echo 'cp: error writing x: No space left on device' >&2; exit 1") << 1 << 0
            << QByteArray("progress\ncp: error writing x: No space left on device\n")
            << QStringLiteral("cp: error writing x: No space left on device (exit status 1)");
        QTest::newRow("status without words") << QByteArray("exit 3") << 3 << 0 << QByteArray() << QStringLiteral("exit status 3");
        QTest::newRow("killed") << QByteArray("kill -9 $$") << -1 << 9 << QByteArray() << QStringLiteral("ended by signal 9, Killed");
    }
    void tellsHowTheProgramEnded()
    {
        QFETCH(QByteArray, script);
        QFETCH(int, status);
        QFETCH(int, signal);
        QFETCH(QByteArray, errors);
        QFETCH(QString, cause);
        ProgramRunner runner;
        const auto end = awaitValue(runner.run("sh", {"-c", script}));
        QVERIFY(end);
        QVERIFY(end->started());
        QCOMPARE(end->exitStatus, status);
        QCOMPARE(end->signal, signal);
        QCOMPARE(end->errors, errors);
        QCOMPARE(end->succeeded(), status == 0);
        QCOMPARE(end->cause(), cause);
    }

    // A tool that writes a flood to its standard error is drained to its end, so it never blocks
    // on a full pipe, and only the start of it is kept.
    void keepsOnlyTheStartOfAFlood()
    {
        ProgramRunner runner;
        // The flood is passed on to this test's standard error too, which is spared it.
        const int saved = ::dup(STDERR_FILENO);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        const auto end = awaitValue(runner.run("sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' e >&2; exit 2"}), 10000);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(quiet);
        QVERIFY(end);
        QCOMPARE(end->exitStatus, 2);
        QCOMPARE(end->errors, QByteArray(ProgramEnd::kErrorsKept, 'e'));
    }

    // A program that leaves a child of its own holding its standard error ends when it ends.
    void aChildHoldingTheErrorPipeDoesNotDelayTheEnd()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        ProgramRunner runner;
        const auto end = awaitValue(
            runner.run("sh", {"-c", "sleep 30 & echo $! >\"$1\"; echo gone >&2; exit 4", "sh", QFile::encodeName(pidFile)}), 10000);
        const pid_t sleeper = pidIn(pidFile);
        if (sleeper > 0)
            ::kill(sleeper, SIGKILL);
        QVERIFY(end);
        QCOMPARE(end->exitStatus, 4);
        QCOMPARE(end->errors, QByteArray("gone\n"));
    }

    // The wait for the program's end never blocks the event loop: a timer keeps ticking.
    void theEventLoopTurnsWhileTheProgramRuns()
    {
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        ProgramRunner runner;
        QVERIFY(awaitTask(ran(runner.run("sleep", {"0.3"}))));
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    }

    // A command still running when the program quits, and whatever it started, ends with it.
    void aRunningCommandEndsWithItsRunner()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        auto runner = std::make_unique<ProgramRunner>();
        QCoro::Task<> task = startSleeper(*runner, pidFile);
        QTRY_VERIFY_WITH_TIMEOUT(pidIn(pidFile) > 0, 5000);
        const pid_t sleeper = pidIn(pidFile);
        QVERIFY(isRunning(sleeper));
        runner.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(sleeper), 2000);
        // The command's coroutine ends cleanly although its runner is gone.
        QVERIFY(awaitTask(std::move(task), 5000));
    }

    void endAllCommandsEndsEveryRunnersCommands()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        ProgramRunner runner;
        QCoro::Task<> task = startSleeper(runner, pidFile);
        QTRY_VERIFY_WITH_TIMEOUT(pidIn(pidFile) > 0, 5000);
        const pid_t sleeper = pidIn(pidFile);
        ProgramRunner::endAllCommands();
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(sleeper), 2000);
        QVERIFY(awaitTask(std::move(task), 5000));
    }
};

QTEST_GUILESS_MAIN(ProgramRunnerTest)
#include "ProgramRunnerTest.moc"
