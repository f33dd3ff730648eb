// The privileged command channel against a scripted fake of the authorization services: the
// argument vector, cancel and refusal, reading in chunks, and the order of its events.

#include "support/AwaitTask.h"
#include "support/TestPlatform.h"

#include "privileged/AuthorizationShell.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The tool every start asks for.
const QByteArray kMv = QByteArrayLiteral("/bin/mv");

// False both when the start is refused and when awaitValue gives no answer in time.
bool start(AuthorizationShell& shell, const QList<QByteArray>& arguments = {"-f", "/a", "/b"})
{
    return awaitValue(shell.AuthorizeAndExecute(kMv, arguments)).value_or(false);
}

} // namespace

class AuthorizationShellTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestPlatform> m_platform;

    // The scripted fake inside the platform; it records calls, commands, creates and frees, and it
    // takes createStatus and script steps.
    ScriptedAuthorization& fake() { return m_platform->authorization; }
    // Each start consumes the next scripted step, in the order they were pushed.
    void script(ScriptedStart step) { fake().script.push_back(step); }

private slots:
    // A fresh platform for each test, so scripts and records do not carry over.
    void init() { m_platform = std::make_unique<TestPlatform>(TestPlatform::optionsFor(m_dir.path(), m_dir.path())); }
    void cleanup() { m_platform.reset(); }

    void passesTheArgumentsUnchanged_data()
    {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::newRow("none") << QList<QByteArray>{};
        QTest::newRow("the step's three") << QList<QByteArray>{"-f", "/Users/me/a b.png", "/System/x"};
        QTest::newRow("quotes and backslashes")
            << QList<QByteArray>{"-f", "it's \"quoted\"", "back\\slash", "new\nline", ""};
    }
    void passesTheArgumentsUnchanged()
    {
        QFETCH(QList<QByteArray>, arguments);
        script(ScriptedStart::started());
        AuthorizationShell shell(fake());
        QVERIFY(start(shell, arguments));
        QCOMPARE(fake().calls.size(), 1);
        QCOMPARE(fake().calls[0].tool, kMv);
        // The fake receives the arguments exactly as given, with quotes, backslashes, newlines and
        // empty strings unchanged.
        QCOMPARE(fake().calls[0].arguments, arguments);
        QVERIFY(shell.isLive());
        QCOMPARE(shell.ErrorNumber(), 0);
    }

    void tellsCancelFromRefusal_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("errorNumber");
        // The cancelled status leaves ErrorNumber at 0; each other status in the table is reported
        // as it is.
        QTest::newRow("cancelled") << -60006 << 0;
        QTest::newRow("refused") << -60005 << -60005;
        QTest::newRow("no agent") << -60007 << -60007;
        QTest::newRow("launcher refused") << -60032 << -60032;
    }
    void tellsCancelFromRefusal()
    {
        QFETCH(int, status);
        QFETCH(int, errorNumber);
        AuthorizationShell shell(fake());
        script(ScriptedStart::started());
        QVERIFY(start(shell));
        script(ScriptedStart::refused(status));
        QVERIFY(!start(shell));
        QCOMPARE(shell.ErrorNumber(), errorNumber);
        // The earlier command is still the live one.
        QVERIFY(shell.isLive());
    }

    void aFailedCreateStartsNothingAndIsTriedAgain()
    {
        AuthorizationShell shell(fake());
        // When creating the reference fails, no command is started and the status is reported; the
        // next start tries creating again, so creates reaches 2.
        fake().createStatus = -60008;
        QVERIFY(!start(shell));
        QCOMPARE(shell.ErrorNumber(), -60008);
        QVERIFY(fake().calls.isEmpty());
        fake().createStatus = 0;
        script(ScriptedStart::started());
        QVERIFY(start(shell));
        QCOMPARE(fake().creates, 2);
    }

    void reusesTheReferenceUntilDestructor()
    {
        {
            AuthorizationShell shell(fake());
            script(ScriptedStart::started());
            script(ScriptedStart::started());
            QVERIFY(start(shell));
            QVERIFY(start(shell));
            QCOMPARE(fake().creates, 1);
            // Both starts share the single reference made by one create.
            QCOMPARE(fake().calls[0].reference, fake().calls[1].reference);
            QVERIFY(fake().calls[0].reference != 0);
            // Destructor frees the reference once; leaving the scope afterwards frees nothing
            // more.
            shell.Destructor();
            QCOMPARE(fake().freed, QList<AuthorizationRef>{fake().calls[0].reference});
        }
        QCOMPARE(fake().freed.size(), 1);
    }

    void readsInFullChunksUntilAShortRead_data()
    {
        QTest::addColumn<int>("chunks");
        QTest::newRow("nothing") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }
    void readsInFullChunksUntilAShortRead()
    {
        QFETCH(int, chunks);
        script(ScriptedStart::running(QByteArray(1024 * chunks, 'x')));
        AuthorizationShell shell(fake());
        QVERIFY(start(shell));
        int available = 0;
        connect(&shell, &AuthorizationShell::DataAvailable, this, [&] { ++available; });
        shell.Poll();
        QList<qint64> expected(chunks, 1024);
        expected << 0;
        // Poll reads 1024-byte chunks until a read comes back short; output that is an exact
        // multiple ends with a read of 0. For example, three chunks give 1024, 1024, 1024, 0.
        QCOMPARE(fake().commands[0]->readResults, expected);
        // One DataAvailable for the whole Poll, however many chunks were read, and none when
        // nothing was.
        QCOMPARE(available, chunks > 0 ? 1 : 0);
        QCOMPARE(shell.ReadAll().size(), 1024 * chunks);
        QVERIFY(shell.isLive());
    }

    void completedComesFirstAndWritesThenDoNothing()
    {
        script(ScriptedStart::running("last words"));
        AuthorizationShell shell(fake());
        QVERIFY(start(shell));
        QStringList events;
        connect(&shell, &AuthorizationShell::Completed, this, [&] { events << "Completed"; });
        connect(&shell, &AuthorizationShell::DataAvailable, this, [&] {
            // Records whether the channel was still live at the signal and writes from inside the
            // handler.
            events << (shell.isLive() ? "DataAvailable live" : "DataAvailable idle");
            shell.WriteLine("get blah");
        });
        shell.Poll();
        QCOMPARE(events, QStringList{"DataAvailable live"});
        QCOMPARE(fake().commands[0]->received, QByteArray("get blah\n"));
        fake().commands[0]->output = "more";
        // Once the command finishes, the next Poll emits Completed before DataAvailable for the
        // remaining output. By then the channel is idle, so the handler's write never reaches the
        // command.
        fake().commands[0]->finish();
        events.clear();
        shell.Poll();
        QCOMPARE(events, (QStringList{"Completed", "DataAvailable idle"}));
        QCOMPARE(fake().commands[0]->received, QByteArray("get blah\n"));
        QVERIFY(fake().commands[0]->closed);
    }

    void dataAvailableRepeatsUntilReadAll()
    {
        script(ScriptedStart::started("output"));
        AuthorizationShell shell(fake());
        QVERIFY(start(shell));
        int completed = 0;
        int available = 0;
        connect(&shell, &AuthorizationShell::Completed, this, [&] { ++completed; });
        connect(&shell, &AuthorizationShell::DataAvailable, this, [&] { ++available; });
        shell.Poll();
        shell.Poll();
        shell.Poll();
        QCOMPARE(completed, 1);
        // DataAvailable repeats on every Poll while output stays unread, but Completed is emitted
        // only once.
        QCOMPARE(available, 3);
        QCOMPARE(shell.ReadAll(), QByteArray("output"));
        shell.Poll();
        QCOMPARE(available, 3);
        // The output was read once; later polls do not read the command again.
        QCOMPARE(fake().commands[0]->readResults.size(), 1);
    }

    void anIdleChannelDoesNothing()
    {
        AuthorizationShell shell(fake());
        int events = 0;
        connect(&shell, &AuthorizationShell::Completed, this, [&] { ++events; });
        connect(&shell, &AuthorizationShell::DataAvailable, this, [&] { ++events; });
        shell.Poll();
        shell.Write("ignored");
        QCOMPARE(events, 0);
        // With no command ever started, waiting reports it ended with no failure.
        const auto end = awaitValue(shell.waitForCommandEnd(std::chrono::milliseconds(10)));
        QVERIFY(end && end->ended && end->failure == CommandFailure::None);
    }

    void aNewStartClosesTheStreamStillOpen()
    {
        script(ScriptedStart::running());
        script(ScriptedStart::running());
        AuthorizationShell shell(fake());
        QVERIFY(start(shell));
        QVERIFY(start(shell));
        // Starting the second command closes the first one's stream.
        QVERIFY(fake().commands[0]->closed);
        QVERIFY(!fake().commands[1]->closed);
    }
};

QTEST_GUILESS_MAIN(AuthorizationShellTest)
#include "AuthorizationShellTest.moc"
