// One privileged step as every job runs it: the command line, the fixed wait, the messages of a
// failure, what is deleted, and the missing-object fallback that retries the step.

#include "support/AwaitTask.h"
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

    StepPlan plan(const QString& sourceName = QStringLiteral("staged.png"), bool withStaged = true)
    {
        writeFile(file(sourceName), "new");
        writeFile(file(QStringLiteral("System/target.png")), "old");
        const FileHandle source(QFile::encodeName(file(sourceName)).toStdString());
        return {source, FileHandle(QFile::encodeName(file(QStringLiteral("System/target.png"))).toStdString()),
                withStaged ? source : FileHandle()};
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
                                 .arg(QString::fromLatin1(chosen.command), file("staged.png"), file("System/target.png"))};
        expected << after;
        QCOMPARE(log(), expected);
        QCOMPARE(QFile::exists(file("staged.png")), stagedKept);
        QCOMPARE(bytesOf(file("System/target.png")), QByteArray("old"));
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
                 (QList<QByteArray>{"-f", QFile::encodeName(file(name)), QFile::encodeName(file("System/target.png"))}));
    }

    void aRestoreDeletesNothing()
    {
        fake().script.push_back(ScriptedStart::refused(-60005));
        QVERIFY(awaitValue(runPrivilegedStep(*m_shell, StepVariants::Restore, plan("backup.png", false))));
        QVERIFY(QFile::exists(file("backup.png")));
    }

    void aCommandThatDoesNotEndIsWaitedForWithinALimit()
    {
        fake().script.push_back(ScriptedStart::running());
        const auto outcome = awaitValue(runPrivilegedStep(*m_shell, StepVariants::Logo, plan()));
        QCOMPARE(outcome, std::optional(StepOutcome::Done));
        // The end stays for Timer1's poll to find.
        QVERIFY(m_shell->isLive());
        fake().commands[0]->finish();
        QSignalSpy completed(m_shell.get(), &AuthorizationShell::Completed);
        m_shell->Poll();
        QCOMPARE(completed.size(), 1);
    }

    void runsTheRealLauncher()
    {
        // The default script runs the build's launcher, so the step really moves the file.
        const StepPlan step = plan();
        QVERIFY(awaitValue(runPrivilegedStep(*m_shell, StepVariants::PlainImage, step)));
        QCOMPARE(bytesOf(file("System/target.png")), QByteArray("new"));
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
            QCOMPARE(log(), (QStringList{"pause 200", QStringLiteral("privileged /bin/mv -f %1 %2").arg(file("staged.png"), file("System/target.png")), "pause 800"}));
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
