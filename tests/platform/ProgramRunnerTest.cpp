#include "platform/ProgramRunner.h"

#include "support/ArgvRecords.h"
#include "support/AwaitTask.h"
#include "support/Processes.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

pid_t pidIn(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
}

// A shell that starts a long sleeper in the background, writes its pid and waits for it.
QCoro::Task<> startSleeper(ProgramRunner& runner, const QString& pidFile)
{
    return runner.run("sh", {"-c", "sleep 30 & echo $! >\"$1\"; wait", "sh", QFile::encodeName(pidFile)});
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
        QVERIFY(awaitTask(runner.run(SCENEVA_ARGV_RECORDER, arguments)));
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
        QVERIFY(awaitTask(runner.run("touch", {QFile::encodeName(out)})));
        QVERIFY(QFile::exists(out));
    }

    void aMissingProgramEndsTheRunAtOnce()
    {
        ProgramRunner runner;
        QVERIFY(awaitTask(runner.run("/nonexistent/sceneva-no-such-tool", {"x"}), 2000));
    }

    // The wait for the program's end never blocks the event loop: a timer keeps ticking.
    void theEventLoopTurnsWhileTheProgramRuns()
    {
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        ProgramRunner runner;
        QVERIFY(awaitTask(runner.run("sleep", {"0.3"})));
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
