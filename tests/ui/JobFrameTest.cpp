// The frame every job runs in: the window counts its running sequences, a close waits for them,
// a second job start is refused, and Timer1 polls the privileged channel in virtual time.

#include "UiFixture.h"

#include "support/PolkitStack.h"
#include "support/TestFiles.h"
#include "support/WindowIdle.h"

#include "platform/RepeatingTimer.h"
#include "privileged/AuthorizationShell.h"
#include "privileged/PrivilegedStep.h"
#include "ui/MainWin.h"
#include "ui/ProgressWheel.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A job that only waits, as a job does around its step.
MainWin::Job pausingJob(std::chrono::milliseconds duration, bool* ended)
{
    return [duration, ended](MainWin&) -> QCoro::Task<> {
        co_await platform().scheduler.pause(duration);
        *ended = true;
    };
}

// A job that runs one logo step through the window's channel, then waits on.
MainWin::Job stepJob(std::chrono::milliseconds after)
{
    return [after](MainWin& window) -> QCoro::Task<> {
        StepPlan plan{FileHandle("/staged/logo.png"), FileHandle("/System/logo.png"), {}};
        co_await runPrivilegedStep(*window.AuthorizationShell1(), StepVariants::Logo, plan);
        co_await platform().scheduler.pause(after);
    };
}

// The demo volume's login image, as the jobs name it.
FileHandle systemImage(UiFixture& fixture)
{
    return fixture.platform().system.systemFolder().child(QStringLiteral("Library")).child(QStringLiteral("CoreServices")).child(QStringLiteral("DefaultDesktop.jpg"));
}

} // namespace

class JobFrameTest : public QObject {
    Q_OBJECT

private slots:
    void aCloseDuringAJobWaitsForIt()
    {
        UiFixture fixture;
        MainWin* window = fixture.openMainWin();
        QVERIFY(window);
        bool ended = false;
        QVERIFY(window->startJob(pausingJob(5000ms, &ended)));
        QVERIFY(window->PWheel()->isVisible());
        QVERIFY(!window->isIdle());
        window->close();
        QCOMPARE(fixture.platform().dialogs.quitRequests, 0);
        QVERIFY(waitUntilIdle(window));
        QVERIFY(ended);
        QCOMPARE(fixture.platform().dialogs.quitRequests, 1);
        // No job starts once the window is closing.
        QVERIFY(!window->startJob(pausingJob(10ms, &ended)));
    }

    void aSecondStartWhileAJobRunsIsRefused()
    {
        UiFixture fixture;
        MainWin* window = fixture.openMainWin();
        QVERIFY(window);
        bool first = false;
        bool second = false;
        QVERIFY(window->startJob(pausingJob(1000ms, &first)));
        QVERIFY(!window->startJob(pausingJob(10ms, &second)));
        QVERIFY(waitUntilIdle(window));
        QVERIFY(first);
        QVERIFY(!second);
        QVERIFY(window->startJob(pausingJob(10ms, &second)));
        QVERIFY(waitUntilIdle(window));
        QVERIFY(second);
    }

    void aJobCannotStartDuringTheOpenSequence()
    {
        UiFixture fixture;
        MainWin* window = MainWin::instance();
        bool ended = false;
        QVERIFY(!window->isIdle());
        QVERIFY(!window->startJob(pausingJob(10ms, &ended)));
        QVERIFY(waitUntilIdle(window));
    }

    void timer1PollsInVirtualTimeAndStopsOnCompleted()
    {
        UiFixture fixture;
        MainWin* window = fixture.openMainWin();
        QVERIFY(window);
        QVERIFY(window->Timer1()->isActive());
        fixture.platform().authorization.script.push_back(ScriptedStart::started());
        QVERIFY(window->startJob(stepJob(1500ms)));
        QVERIFY(waitUntilIdle(window));
        // The tick during the step's wait found the command's end.
        QVERIFY(!window->Timer1()->isActive());
        QVERIFY(!window->AuthorizationShell1()->isLive());
        QCOMPARE(fixture.platform().dialogs.messages, QStringList());

        // Switched off, it polls no more: the end of a second command stays unread. Once a job
        // switches it back on, its first tick reads that end and switches it off again.
        fixture.platform().authorization.script.push_back(ScriptedStart::running());
        bool unreadWhileOff = false;
        QVERIFY(window->startJob([&](MainWin& w) -> QCoro::Task<> {
            const QList<QByteArray> arguments{"-f", "/staged/logo.png", "/System/logo.png"};
            co_await w.AuthorizationShell1()->AuthorizeAndExecute("/bin/mv", arguments);
            fixture.platform().authorization.commands.back()->finish();
            co_await platform().scheduler.pause(2500ms);
            unreadWhileOff = w.AuthorizationShell1()->isLive();
            w.Timer1()->start();
            co_await platform().scheduler.pause(1500ms);
        }));
        QVERIFY(waitUntilIdle(window));
        QVERIFY(unreadWhileOff);
        QVERIFY(!window->AuthorizationShell1()->isLive());
        QVERIFY(!window->Timer1()->isActive());

        // With nothing live, its polls change nothing: it stays on.
        QVERIFY(window->startJob([](MainWin& w) -> QCoro::Task<> {
            w.Timer1()->start();
            co_await platform().scheduler.pause(2500ms);
        }));
        QVERIFY(waitUntilIdle(window));
        QVERIFY(window->Timer1()->isActive());
    }

    void outputIsShownAndAnswered()
    {
        UiFixture fixture;
        MainWin* window = fixture.openMainWin();
        QVERIFY(window);
        fixture.platform().authorization.script.push_back(ScriptedStart::running("Overwrite? "));
        fixture.platform().log.entries.clear();
        QVERIFY(window->startJob(stepJob(1000ms)));
        QVERIFY(waitUntilIdle(window));
        const auto& command = fixture.platform().authorization.commands.at(0);
        // The command waits for more input, so the step says it has not ended, and what the file
        // holds so far.
        const QString notEnded = QStringLiteral("The command that replaces the login artwork has not ended after 30 seconds.\n\n"
                                                "The system file is unchanged.");
        QCOMPARE(fixture.platform().dialogs.messages, (QStringList{"Overwrite? ", notEnded}));
        QCOMPARE(command->received, QByteArray("get blah\r\n"));
        QVERIFY(window->Timer1()->isActive());
        QCOMPARE(fixture.platform().log.steps(),
                 (QStringList{"privileged /bin/mv -f /staged/logo.png /System/logo.png", "pause 1000", "message Overwrite? ",
                              "message " + notEnded, "pause 1000"}));
        command->finish();
    }

    void aStepThroughTheWindowReplacesTheFileForReal_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("elevated");
        QTest::newRow("mv, directly") << QByteArray("/bin/mv") << false;
        QTest::newRow("cp, directly") << QByteArray("/bin/cp") << false;
        QTest::newRow("mv, under pkexec") << QByteArray("/bin/mv") << true;
        QTest::newRow("cp, under pkexec") << QByteArray("/bin/cp") << true;
    }

    void aStepThroughTheWindowUnderTheRealPkexec()
    {
        PolkitStack polkit;
        if (!polkit.isValid())
            QSKIP(polkit.reason().constData());
        UiFixture fixture;
        MainWin* window = fixture.openMainWin();
        QVERIFY(window);
        fixture.platform().authorization.useElevator(QStringLiteral("pkexec"));
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("backup of \"DefaultDesktop\".jpg"));
        const FileHandle target = systemImage(fixture);
        const QString targetPath = QFile::decodeName(QByteArray::fromStdString(target.nativePath().native()));
        const QByteArray original = bytesOf(targetPath);
        QVERIFY(writeFile(source, "original"));
        QVERIFY(window->startJob([&](MainWin& w) -> QCoro::Task<> {
            StepPlan plan{FileHandle(QFile::encodeName(source).toStdString()), target, {}};
            co_await runPrivilegedStep(*w.AuthorizationShell1(), StepVariants::Restore, plan);
        }));
        QVERIFY(waitUntilIdle(window));
        const QByteArray replaced = bytesOf(targetPath);
        QVERIFY(writeFile(targetPath, original)); // the demo volume is shared by the tests
        // Root is authorized for everything; only a stack that does not work here can stop it.
        const qint32 status = window->AuthorizationShell1()->ErrorNumber();
        if (status != 0 && status != -60005 && status != -60032)
            QSKIP(qPrintable(QStringLiteral("pkexec could not use the test's polkit (status %1)").arg(status)));
        QCOMPARE(fixture.platform().dialogs.messages, QStringList());
        QCOMPARE(replaced, QByteArray("original"));
        QCOMPARE(bytesOf(source), QByteArray("original"));
    }
    void aStepThroughTheWindowReplacesTheFileForReal()
    {
        QFETCH(QByteArray, command);
        QFETCH(bool, elevated);
        UiFixture fixture;
        MainWin* window = fixture.openMainWin();
        QVERIFY(window);
        QTemporaryDir dir;
        if (elevated) {
            // A stand-in for pkexec that authorizes and runs what it was given, as pkexec does.
            const QString pkexec = dir.filePath(QStringLiteral("pkexec"));
            QVERIFY(writeFile(pkexec, "#!/bin/sh\necho ran > \"$0.ran\"\nexec \"$@\"\n"));
            QVERIFY(QFile::setPermissions(pkexec, QFile::ReadOwner | QFile::ExeOwner));
            fixture.platform().authorization.useElevator(pkexec);
        }
        const QString source = dir.filePath(QStringLiteral("new login image.jpg"));
        const FileHandle target = systemImage(fixture);
        const QString targetPath = QFile::decodeName(QByteArray::fromStdString(target.nativePath().native()));
        const QByteArray original = bytesOf(targetPath);
        QVERIFY(writeFile(source, "new"));
        // No script: the build's launcher carries the command out, without elevation.
        QVERIFY(window->startJob([&](MainWin& w) -> QCoro::Task<> {
            StepVariant variant = StepVariants::PlainImage;
            variant.command = command;
            StepPlan plan{FileHandle(QFile::encodeName(source).toStdString()), target, {}};
            co_await runPrivilegedStep(*w.AuthorizationShell1(), variant, plan);
            co_await platform().scheduler.pause(1500ms);
        }));
        QVERIFY(waitUntilIdle(window));
        const QByteArray replaced = bytesOf(targetPath);
        QVERIFY(writeFile(targetPath, original)); // the demo volume is shared by the tests
        QCOMPARE(replaced, QByteArray("new"));
        QCOMPARE(QFile::exists(source), command == "/bin/cp");
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("pkexec.ran"))), elevated);
        QVERIFY(!window->Timer1()->isActive());
        QCOMPARE(fixture.platform().dialogs.messages, QStringList());
    }

    void destroyingAWindowWithARunningSequenceStopsTheProgram()
    {
        if (qEnvironmentVariableIsSet("SCENEVA_DESTROY_RUNNING")) {
            UiFixture fixture;
            MainWin* window = fixture.openMainWin();
            bool ended = false;
            window->startJob(pausingJob(5000ms, &ended));
            delete window;
            return;
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SCENEVA_DESTROY_RUNNING"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("destroyingAWindowWithARunningSequenceStopsTheProgram")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(child.readAll().contains("destroyed with 1 sequence(s) running"));
    }
};

QTEST_MAIN(JobFrameTest)
#include "JobFrameTest.moc"
