// One privileged step as every job runs it: the command line, the fixed wait, the messages of a
// failure, what is deleted, and the missing-object fallback that retries the step.

#include "support/AwaitTask.h"
#include "support/LauncherVolume.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"

#include "platform/MissingObject.h"
#include "privileged/AuthorizationShell.h"
#include "privileged/PrivilegedStep.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

const QString kWrongPassword = QStringLiteral("message Wrong password.\n\nPlease try it later again.");
// The system file the steps replace, below the test's volume root.
const QString kTarget = QStringLiteral("System/Library/CoreServices/DefaultDesktop.jpg");
// The same as the launcher is told it: from the volume's own root.
const QString kTargetInVolume = u'/' + kTarget;

const StepVariant& variantNamed(const QString& name)
{
    static const std::map<QString, const StepVariant*> variants{
        {"art-file image", &StepVariants::ArtFileImage},
        {"plain image", &StepVariants::PlainImage},
        {"logo", &StepVariants::Logo},
        {"logo fallback 10.5/10.6", &StepVariants::LogoFallback10_56},
        {"restore", &StepVariants::Restore},
        {"restore logo fallback 10.5/10.6", &StepVariants::RestoreLogoFallback10_56},
        {"no logo", &StepVariants::NoLogo},
    };
    return *variants.at(name);
}

} // namespace


class PrivilegedStepTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<AuthorizationShell> m_shell;

    ScriptedAuthorization& fake() { return m_platform->authorization; }
    QStringList log() const { return m_platform->log.steps(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    FileHandle inVolume(const QString& relative) const
    {
        FileHandle handle = FileHandle::volumeRoot(m_dir.path().toStdString());
        for (const QString& name : relative.split(u'/'))
            handle = handle.child(name);
        return handle;
    }

    StepPlan plan(const QString& sourceName = QStringLiteral("staged.png"), bool withStaged = true)
    {
        writeFile(file(sourceName), "new");
        writeFile(file(kTarget), "old");
        const FileHandle source(QFile::encodeName(file(sourceName)).toStdString());
        return {source, inVolume(kTarget), withStaged ? source : FileHandle()};
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_platform = std::make_unique<TestPlatform>(TestPlatform::optionsFor(m_dir.path(), m_dir.path()));
        m_shell = std::make_unique<AuthorizationShell>(fake());
    }
    void cleanup()
    {
        m_shell.reset();
        m_platform.reset();
    }

    void followsItsVariant_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<int>("start");  // ScriptedStart::Kind
        QTest::addColumn<int>("status"); // of a refused start
        QTest::addColumn<QStringList>("after"); // what follows the privileged start
        QTest::addColumn<bool>("stagedKept");
        const QStringList unknown{"message Unknown error! -60005", kWrongPassword};
        const QStringList wrong{kWrongPassword};
        // Whether the closing steps switch Timer1 back on is the jobs' to show (tests/jobs).
        struct Row {
            const char* variant;
            const char* wait;
            bool showsNumber;
        };
        for (const Row& row : {Row{"art-file image", "pause 1000", true}, Row{"plain image", "pause 800", false},
                               Row{"logo", "pause 1000", true}, Row{"logo fallback 10.5/10.6", "pause 1000", false},
                               Row{"restore", "pause 800", false}, Row{"restore logo fallback 10.5/10.6", "pause 1000", false},
                               Row{"no logo", "pause 1000", true}}) {
            const QString name = QString::fromLatin1(row.variant);
            QTest::addRow("%s: started", row.variant) << name << int(ScriptedStart::Started) << 0 << QStringList{row.wait} << true;
            QTest::addRow("%s: cancelled", row.variant)
                << name << int(ScriptedStart::Refused) << -60006 << QStringList{} << false;
            QTest::addRow("%s: refused", row.variant)
                << name << int(ScriptedStart::Refused) << -60005 << (row.showsNumber ? unknown : wrong) << false;
        }
    }
    void followsItsVariant()
    {
        QFETCH(QString, variant);
        QFETCH(int, start);
        QFETCH(int, status);
        QFETCH(QStringList, after);
        QFETCH(bool, stagedKept);
        const StepVariant& chosen = variantNamed(variant);
        fake().script.push_back(start == ScriptedStart::Started ? ScriptedStart::started() : ScriptedStart::refused(status));
        const StepPlan step = plan();

        const auto outcome = awaitValue(runPrivilegedStep(*m_shell, chosen, step));
        QVERIFY(outcome);
        QStringList expected{QStringLiteral("privileged %1 -f %2 %3")
                                 .arg(QString::fromLatin1(chosen.command), file("staged.png"), kTargetInVolume)};
        expected << after;
        QCOMPARE(log(), expected);
        QCOMPARE(QFile::exists(file("staged.png")), stagedKept);
        QCOMPARE(bytesOf(file(kTarget)), QByteArray("old"));
        const StepOutcome wanted = start == ScriptedStart::Started ? StepOutcome::Done
                                   : status == -60006             ? StepOutcome::Cancelled
                                                                  : StepOutcome::Failed;
        QCOMPARE(*outcome, wanted);
    }

    void passesTheExactPathBytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blank") << "new login image.jpg";
        QTest::newRow("backslash") << "new\\login.jpg";
        QTest::newRow("newline and quotes") << "new\n\"login\" 'image'.jpg";
    }
    void passesTheExactPathBytes()
    {
        QFETCH(QString, name);
        fake().script.push_back(ScriptedStart::started());
        QVERIFY(awaitValue(runPrivilegedStep(*m_shell, StepVariants::PlainImage, plan(name))));
        QCOMPARE(fake().calls.size(), 1);
        QCOMPARE(fake().calls[0].arguments,
                 (QList<QByteArray>{"-f", QFile::encodeName(file(name)), QFile::encodeName(kTargetInVolume)}));
    }

    // The launcher resolves the destination inside the volume itself, so it gets the volume's
    // own path with links left as they are; a folder is named with the file it receives.
    void namesTheDestinationInsideTheVolume_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file") << kTarget << kTargetInVolume;
        QTest::newRow("folder") << "System/Library/CoreServices" << kTargetInVolume;
        QTest::newRow("linked folder") << "System/Linked" << "/System/Linked/DefaultDesktop.jpg";
    }
    void namesTheDestinationInsideTheVolume()
    {
        QFETCH(QString, destination);
        QFETCH(QString, expected);
        StepPlan step = plan(QStringLiteral("DefaultDesktop.jpg"));
        QFile::remove(file("System/Linked"));
        QVERIFY(QFile::link(QStringLiteral("/System/Library/CoreServices"), file("System/Linked")));
        step.destination = inVolume(destination);
        fake().script.push_back(ScriptedStart::started());
        QVERIFY(awaitValue(runPrivilegedStep(*m_shell, StepVariants::PlainImage, step)));
        QCOMPARE(fake().calls.size(), 1);
        QCOMPARE(fake().calls[0].arguments.value(2), QFile::encodeName(expected));
    }

    void aFailedCommandShowsItsCauseOnce_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("cause");
        QTest::newRow("read-only, logo") << int(CommandFailure::ReadOnly) << "logo" << "The volume is read-only.";
        QTest::newRow("no space, art-file image") << int(CommandFailure::NoSpace) << "art-file image"
                                                  << "There is no space left on the volume.";
        QTest::newRow("permission, plain image") << int(CommandFailure::Permission) << "plain image" << "Permission was denied.";
        QTest::newRow("I/O error, no logo") << int(CommandFailure::InputOutput) << "no logo"
                                            << "A read or write error occurred on the disk (I/O error).";
        QTest::newRow("other, restore: the launcher's reason") << int(CommandFailure::Other) << "restore"
                                                               << "sceneva-launcher: failed: cannot open 'x': No such device";
    }
    void aFailedCommandShowsItsCauseOnce()
    {
        QFETCH(int, failure);
        QFETCH(QString, variant);
        QFETCH(QString, cause);
        const StepVariant& chosen = variantNamed(variant);
        fake().script.push_back(ScriptedStart::failing(CommandFailure(failure), "sceneva-launcher: failed: cannot open 'x': No such device\n"));
        const auto outcome = awaitValue(runPrivilegedStep(*m_shell, chosen, plan()));
        QCOMPARE(outcome, std::optional(StepOutcome::CommandFailed));
        const QString message = QStringLiteral("message The login artwork could not be replaced.\n\n") + cause
            + QStringLiteral("\n\nThe system file is unchanged.");
        QCOMPARE(log(), (QStringList{QStringLiteral("privileged %1 -f %2 %3").arg(QString::fromLatin1(chosen.command), file("staged.png"), kTargetInVolume),
                                     QStringLiteral("pause %1").arg(chosen.wait.count()), message}));
        QVERIFY(!QFile::exists(file("staged.png")));
        QCOMPARE(bytesOf(file(kTarget)), QByteArray("old"));
    }

    // Timer1's poll usually finds the end of the command during the fixed wait and closes its
    // stream; the step must still learn how the command ended.
    void aFailureFoundByThePollFirstIsStillReported()
    {
        fake().script.push_back(ScriptedStart::failing(CommandFailure::NoSpace));
        QSignalSpy completed(m_shell.get(), &AuthorizationShell::Completed);
        bool polled = false;
        auto poller = [&]() -> QCoro::Task<> {
            // As Timer1 does, but more often, within the step's fixed wait.
            // The step reads the system file before it starts the command, in real time, while
            // these pauses take none: enough ticks to outlast that.
            for (int tick = 0; tick < 5000 && completed.isEmpty(); ++tick) {
                co_await platform().scheduler.pause(std::chrono::milliseconds(20));
                m_shell->Poll();
            }
            polled = true;
        };
        auto both = [&]() -> QCoro::Task<StepOutcome> {
            auto poll = poller();
            const StepOutcome outcome = co_await runPrivilegedStep(*m_shell, StepVariants::Logo, plan());
            co_await poll;
            co_return outcome;
        };
        QCOMPARE(awaitValue(both()), std::optional(StepOutcome::CommandFailed));
        QVERIFY(polled);
        QCOMPARE(completed.size(), 1);
        QVERIFY(m_platform->dialogs.messages.value(0).contains(QStringLiteral("There is no space left on the volume.")));
    }

    void aRestoreDeletesNothing()
    {
        fake().script.push_back(ScriptedStart::refused(-60005));
        QVERIFY(awaitValue(runPrivilegedStep(*m_shell, StepVariants::Restore, plan("backup.png", false))));
        QVERIFY(QFile::exists(file("backup.png")));
    }

    // Still running after the limit: told as such, with what the file holds so far.
    void aCommandThatDoesNotEndIsWaitedForWithinALimit()
    {
        fake().script.push_back(ScriptedStart::running());
        const auto outcome = awaitValue(runPrivilegedStep(*m_shell, StepVariants::Logo, plan()));
        QCOMPARE(outcome, std::optional(StepOutcome::CommandFailed));
        QCOMPARE(m_platform->dialogs.messages,
                 QStringList{"The command that replaces the login artwork has not ended after 30 seconds.\n\n"
                             "The system file is unchanged."});
        // The end stays for Timer1's poll to find.
        QVERIFY(m_shell->isLive());
        fake().commands[0]->finish();
        QSignalSpy completed(m_shell.get(), &AuthorizationShell::Completed);
        m_shell->Poll();
        QCOMPARE(completed.size(), 1);
    }

    // What went wrong is told with what the system file holds, as read after the command: its
    // old bytes, the new ones (then the step counts as done), or neither (its state unknown).
    // A command that has not ended but already put the new bytes there is done without a word.
    void aFailedOrUnfinishedCommandSaysWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("written"); // what the command leaves in the file; "-": removed
        QTest::addColumn<bool>("ends");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("message"); // %1: the system file's path
        QTest::addColumn<int>("outcome");
        const QString failed = QStringLiteral("The login artwork could not be replaced.\n\nThere is no space left on the volume.\n\n");
        const QString unknown = QStringLiteral(
            "The system file %1 holds neither its earlier content nor the artwork that was to be put there, or could not be read: "
            "its state is unknown.\n\nTo put the system's original artwork back, use \"Reset to default image\" on the Login image "
            "tab or \"Reset to default logo\" on the Login logo tab; it copies the backup taken at the first start.");
        QTest::newRow("failed, unchanged") << QByteArray() << true << "logo" << failed + "The system file is unchanged." << int(StepOutcome::CommandFailed);
        QTest::newRow("failed, new in place")
            << QByteArray("new") << true << "art-file image"
            << QStringLiteral("The command that replaced the login artwork did not end normally.\n\nThere is no space left on the volume.\n\n"
                              "The new artwork is in place.")
            << int(StepOutcome::Done);
        QTest::newRow("failed, backup in place") << QByteArray("new") << true << "restore"
                                                 << QStringLiteral("The command that replaced the login artwork did not end normally.\n\n"
                                                                   "There is no space left on the volume.\n\nThe original artwork is in place.")
                                                 << int(StepOutcome::Done);
        QTest::newRow("failed, half written") << QByteArray("ne") << true << "plain image" << failed + unknown << int(StepOutcome::CommandFailed);
        QTest::newRow("failed, file gone") << QByteArray("-") << true << "no logo" << failed + unknown << int(StepOutcome::CommandFailed);
        QTest::newRow("not ended, new in place") << QByteArray("new") << false << "logo" << QString() << int(StepOutcome::Done);
        QTest::newRow("not ended, neither")
            << QByteArray("xyz") << false << "logo"
            << QStringLiteral("The command that replaces the login artwork has not ended after 30 seconds.\n\n") + unknown
            << int(StepOutcome::CommandFailed);
    }
    void aFailedOrUnfinishedCommandSaysWhatTheFileHolds()
    {
        QFETCH(QByteArray, written);
        QFETCH(bool, ends);
        QFETCH(QString, variant);
        QFETCH(QString, message);
        QFETCH(int, outcome);
        const StepPlan step = plan();
        const QString target = file(kTarget);
        ScriptedStart start = ends ? ScriptedStart::failing(CommandFailure::NoSpace) : ScriptedStart::running();
        start.effect = [target, written] {
            if (written == "-")
                QFile::remove(target);
            else if (!written.isEmpty())
                writeFile(target, written);
        };
        fake().script.push_back(start);
        const auto result = awaitValue(runPrivilegedStep(*m_shell, variantNamed(variant), step));
        QCOMPARE(result, std::optional(StepOutcome(outcome)));
        const QStringList expected = message.isEmpty() ? QStringList() : QStringList{message.contains(u'%') ? message.arg(target) : message};
        QCOMPARE(m_platform->dialogs.messages, expected);
        QCOMPARE(fake().calls.size(), 1);
        // A command still running may still read its source, which is kept.
        QCOMPARE(QFile::exists(file("staged.png")), !ends);
    }

    // Only a password the system refused is called wrong. Any other failed start gives one
    // message with its status and what the file holds, which is read to say it.
    void aStartThatFailedIsToldByItsStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString unchanged = QStringLiteral("\n\nThe system file is unchanged.");
        QTest::newRow("no agent") << -60007 << "No password could be asked for: no authentication agent is running (status -60007)." + unchanged;
        QTest::newRow("died first") << -60008 << "The helper that changes system files ended before it started its command (status -60008)." + unchanged;
        QTest::newRow("not started") << -60031 << "The helper that changes system files could not be started (status -60031)." + unchanged;
        QTest::newRow("refused") << -60032 << "The helper that changes system files refused the command (status -60032)." + unchanged;
        QTest::newRow("other") << -12345 << "The command to change the system file was not started (status -12345)." + unchanged;
    }
    void aStartThatFailedIsToldByItsStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        fake().script.push_back(ScriptedStart::refused(status));
        const auto outcome = awaitValue(runPrivilegedStep(*m_shell, StepVariants::ArtFileImage, plan()));
        QCOMPARE(outcome, std::optional(StepOutcome::Failed));
        QCOMPARE(m_platform->dialogs.messages, QStringList{message});
        QVERIFY(!QFile::exists(file("staged.png")));
        QCOMPARE(bytesOf(file(kTarget)), QByteArray("old"));
    }

    void runsTheRealLauncher()
    {
        // The default script runs the build's launcher, so the step really moves the file.
        QVERIFY(holdSystem(m_dir.path()));
        const StepPlan step = plan();
        QCOMPARE(awaitValue(runPrivilegedStep(*m_shell, StepVariants::PlainImage, step)), std::optional(StepOutcome::Done));
        QCOMPARE(bytesOf(file(kTarget)), QByteArray("new"));
        QVERIFY(!QFile::exists(file("staged.png")));
    }

    void aMissingObjectRetriesTheStepWithWhatWasComputed_data()
    {
        QTest::addColumn<bool>("computed");
        QTest::newRow("source and destination known") << true;
        QTest::newRow("nothing known yet") << false;
    }
    void aMissingObjectRetriesTheStepWithWhatWasComputed()
    {
        QFETCH(bool, computed);
        const StepPlan prepared = plan();
        fake().script.push_back(ScriptedStart::started());
        bool closed = false;
        auto body = [&](StepPlan& step) -> QCoro::Task<> {
            if (computed)
                step = prepared;
            co_await platform().scheduler.pause(std::chrono::milliseconds(200));
            throw MissingObject("picture");
        };
        auto fallback = [&](StepPlan& step) -> QCoro::Task<> {
            co_await retryPrivilegedStep(*m_shell, StepVariants::PlainImage, step);
            closed = true;
        };
        QVERIFY(awaitTask(runWithMissingObjectFallback(body, fallback)));
        QVERIFY(closed);
        if (computed) {
            QCOMPARE(log(), (QStringList{"pause 200", QStringLiteral("privileged /bin/mv -f %1 %2").arg(file("staged.png"), kTargetInVolume), "pause 800"}));
        } else {
            QCOMPARE(log(), QStringList{"pause 200"});
        }
    }

    void anyOtherErrorEndsTheJobAtOnce()
    {
        bool fellBack = false;
        auto body = [&](StepPlan&) -> QCoro::Task<> {
            co_await platform().scheduler.yield();
            throw std::runtime_error("disk gone");
        };
        auto fallback = [&](StepPlan&) -> QCoro::Task<> {
            fellBack = true;
            co_return;
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(runWithMissingObjectFallback(body, fallback)));
        QVERIFY(!fellBack);
        QVERIFY(fake().calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(PrivilegedStepTest)
#include "PrivilegedStepTest.moc"
