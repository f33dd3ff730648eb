// The authorization backends off the Mac: the launcher started directly, under a stand-in
// pkexec written by the test (so every pkexec status can be had), and under the real pkexec
// with a system bus and polkitd started by the test where that is possible.

#include "support/AwaitTask.h"
#include "support/LauncherVolume.h"
#include "support/PolkitStack.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"

#include "platform/LauncherAuthorization.h"
#include "privileged/AuthorizationShell.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

// The launcher's path comes from a build-time macro. Tests hand it to LauncherAuthorization either
// as this QString or converted with toStdString, depending on which constructor form they use.
const QString kLauncher = QStringLiteral(SCENEVA_LAUNCHER);
// This path is inside the volume, not on the host: every test command names it as the destination,
// and volumeIn writes the same path below the volume root.
const QByteArray kImage = "/System/Library/CoreServices/DefaultDesktop.jpg";

// A volume below dir with its login image holding "old"; returns its root.
QString volumeIn(const QTemporaryDir& dir)
{
    const QString root = dir.filePath(QStringLiteral("volume"));
    // The "old" content lets tests tell an untouched image from a replaced one ("new", "x" or "new
    // N").
    writeFile(root + QString::fromLatin1(kImage), "old");
    holdSystem(root);
    return root;
}

// A shell script standing in for pkexec.
QString standIn(const QTemporaryDir& dir, const QByteArray& body)
{
    const QString path = dir.filePath(QStringLiteral("pkexec"));
    // The body comes after the shebang line, and every body given here ends with exit, exec or
    // kill. So the script's own exit status is the one the backend sees.
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    // Mode 0700: without ExeOwner the backend could not run the script as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// started is only true when AuthorizeAndExecute yielded true. errorNumber is read after every
// start attempt. output stays empty unless the command started.
struct Outcome {
    bool started = false;
    qint32 errorNumber = 0;
    QByteArray output;
};

// Starts the command through a channel on the backend and, once started, polls it as Timer1
// does until the command has ended.
Outcome runThrough(AuthorizationServices& backend, const QByteArray& tool, const QList<QByteArray>& arguments)
{
    AuthorizationShell shell(backend);
    Outcome outcome;
    // If awaitValue yields no value, value_or(false) counts the attempt as not started.
    outcome.started = awaitValue(shell.AuthorizeAndExecute(tool, arguments)).value_or(false);
    outcome.errorNumber = shell.ErrorNumber();
    if (outcome.started) {
        QSignalSpy completed(&shell, &AuthorizationShell::Completed);
        // Up to 200 polls spaced 20 ms apart, about four seconds in all. The loop stops at the
        // first Completed signal, and the second isEmpty check avoids a needless wait after the
        // final poll.
        for (int turn = 0; turn < 200 && completed.isEmpty(); ++turn) {
            shell.Poll();
            if (completed.isEmpty())
                QTest::qWait(20);
        }
        // ReadAll is taken first, but if Completed never came the output is replaced, so any test
        // expecting empty output fails with a visible "<never ended>".
        outcome.output = shell.ReadAll();
        if (completed.isEmpty())
            outcome.output = "<never ended>";
    }
    return outcome;
}

} // namespace

class LauncherAuthorizationTest : public QObject {
    Q_OBJECT

private:
    // m_dir outlives every test function, so each TestPlatform built in init points at the same
    // folder.
    QTemporaryDir m_dir;
    std::unique_ptr<TestPlatform> m_platform;

private slots:
    // init and cleanup run around each test function and each data row, so every row gets a fresh
    // TestPlatform.
    void init() { m_platform = std::make_unique<TestPlatform>(TestPlatform::optionsFor(m_dir.path(), m_dir.path())); }
    void cleanup() { m_platform.reset(); }

    void mapsEveryOutcomeOfTheElevationTool_data()
    {
        // An empty script becomes an empty elevator path at the QFETCH site, so the backend runs
        // the launcher with no elevation tool.
        QTest::addColumn<QByteArray>("standIn"); // empty: run the launcher directly
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<bool>("started");
        QTest::addColumn<int>("errorNumber");
        QTest::addColumn<bool>("moved");
        // This body execs its arguments, so the real launcher runs and makes the decision itself.
        const QByteArray passOn = "exec \"$@\"";
        QTest::newRow("direct: moved") << QByteArray() << QByteArray("/bin/mv") << true << 0 << true;
        // The launcher started directly refuses /bin/rm. The start fails with -60032, and nothing
        // moves.
        QTest::newRow("direct: launcher refuses") << QByteArray() << QByteArray("/bin/rm") << false << -60032 << false;
        QTest::newRow("pkexec: authorized") << passOn << QByteArray("/bin/mv") << true << 0 << true;
        // Exit 126 with the dismissed message expects no start and error number 0, unlike the
        // failing rows.
        QTest::newRow("pkexec: dialog dismissed") << QByteArray("echo 'Error executing command as another user: Request dismissed' >&2; exit 126")
                                                  << QByteArray("/bin/mv") << false << 0 << false;
        // The next two rows both exit 127 and differ only in their standard-error text, yet expect
        // different error numbers. The backend therefore has to read pkexec's message as well as
        // its status.
        QTest::newRow("pkexec: not authorized") << QByteArray("echo 'Error executing command as another user: Not authorized' >&2; exit 127")
                                                << QByteArray("/bin/mv") << false << -60005 << false;
        QTest::newRow("pkexec: no agent") << QByteArray("echo 'Error executing command as another user: No authentication agent found.' >&2; exit 127")
                                          << QByteArray("/bin/mv") << false << -60007 << false;
        QTest::newRow("pkexec: launcher refuses") << passOn << QByteArray("/bin/sh") << false << -60032 << false;
        // A plain exit 1 and a kill -9 of the script both expect -60008, the number for statuses
        // matched by no other row.
        QTest::newRow("pkexec: something else") << QByteArray("exit 1") << QByteArray("/bin/mv") << false << -60008 << false;
        QTest::newRow("pkexec: killed") << QByteArray("kill -9 $$") << QByteArray("/bin/mv") << false << -60008 << false;
    }
    void mapsEveryOutcomeOfTheElevationTool()
    {
        QFETCH(QByteArray, standIn);
        QFETCH(QByteArray, tool);
        QFETCH(bool, started);
        QFETCH(int, errorNumber);
        QFETCH(bool, moved);
        QTemporaryDir dir;
        // The :: prefix is needed because the local standIn fetched above hides the helper
        // function of the same name.
        const QString elevator = standIn.isEmpty() ? QString() : ::standIn(dir, standIn);
        const QString root = volumeIn(dir);
        LauncherAuthorization backend(kLauncher, elevator, root.toStdString());
        const QString source = dir.filePath(QStringLiteral("new login image.jpg"));
        const QString destination = root + QString::fromLatin1(kImage);
        QVERIFY(writeFile(source, "new"));

        // Only the destination is given as a path inside the volume; the launcher resolves it
        // under the root passed to the backend.
        const Outcome outcome = runThrough(backend, tool, {"-f", QFile::encodeName(source), kImage});
        QCOMPARE(outcome.started, started);
        QCOMPARE(outcome.errorNumber, errorNumber);
        // The marker never reaches the channel, and mv writes nothing on success.
        QCOMPARE(outcome.output, QByteArray());
        // Success is checked on both ends: the destination holds "new" and mv has removed the
        // source. On failure, "old" and the source both remain.
        QCOMPARE(bytesOf(destination), QByteArray(moved ? "new" : "old"));
        QCOMPARE(QFile::exists(source), !moved);
    }

    // The launcher is told the volume that is open when each command starts, and a volume whose
    // root this user owns (every one, for root) is changed without the elevation tool where the
    // program decides by volume; otherwise the tool is always asked.
    void eachCommandGoesToTheVolumeOpenWhenItStarts_data()
    {
        // This column goes to the backend's fourth constructor argument.
        QTest::addColumn<bool>("ownedRunsDirectly");
        QTest::newRow("decided by volume") << true;
        QTest::newRow("always elevated") << false;
    }
    void eachCommandGoesToTheVolumeOpenWhenItStarts()
    {
        QFETCH(bool, ownedRunsDirectly);
        QTemporaryDir first;
        QTemporaryDir second;
        QTemporaryDir tools;
        const QString roots[] = {volumeIn(first), volumeIn(second)};
        const QString used = tools.filePath(QStringLiteral("elevated"));
        // Each elevated run first appends one newline to the used file, because echo with no
        // arguments prints just a newline, and then execs the launcher. Counting newlines
        // therefore counts elevated runs: 0 or 2 here.
        const QString elevator = standIn(tools, "echo >> '" + QFile::encodeName(used) + "'; exec \"$@\"");
        int open = 0;
        // The lambda captures open by reference, so the backend reads whichever root is current
        // when each command starts. open is 0 for the first command and 1 for the second.
        LauncherAuthorization backend(kLauncher.toStdString(), elevator, [&] { return roots[open].toStdString(); },
                                      ownedRunsDirectly);
        for (open = 0; open < 2; ++open) {
            const QString source = tools.filePath(QStringLiteral("new %1.jpg").arg(open));
            QVERIFY(writeFile(source, "new " + QByteArray::number(open)));
            const Outcome outcome = runThrough(backend, "/bin/mv", {"-f", QFile::encodeName(source), kImage});
            QVERIFY(outcome.started);
        }
        // Each volume holds the content of the command started while it was open: "new 0" in the
        // first and "new 1" in the second.
        QCOMPARE(bytesOf(roots[0] + QString::fromLatin1(kImage)), QByteArray("new 0"));
        QCOMPARE(bytesOf(roots[1] + QString::fromLatin1(kImage)), QByteArray("new 1"));
        // Both temporary volumes are owned by this user. With ownedRunsDirectly, neither command
        // goes through the tool.
        QCOMPARE(bytesOf(used).count('\n'), ownedRunsDirectly ? 0 : 2);
    }

    // pkexec shows its command line as it is in the password prompt: every path goes in its
    // quoted form, whatever bytes it holds, and nothing else is touched.
    void passesEveryPathQuoted()
    {
        QTemporaryDir dir;
        const QString recorded = dir.filePath(QStringLiteral("argv"));
        // printf writes each argument followed by a NUL byte, so the exact bytes, including
        // newlines and quotes, are recorded. Exit 127 then stops the start.
        const QString elevator = standIn(dir, "printf '%s\\0' \"$@\" > '" + QFile::encodeName(recorded) + "'; exit 127");
        // The root name holds a newline, a double quote, text shaped like a second command, and a
        // lone high byte. These are all things that must survive quoting without being split or
        // run.
        const std::string root = QFile::encodeName(dir.path()).toStdString() + "/Mac\nintosh\" /bin/cp -f A B #\xe9";
        const QByteArray source = QFile::encodeName(dir.path()) + "/it's \"new\".jpg";
        LauncherAuthorization backend(kLauncher.toStdString(), elevator, [&] { return std::filesystem::path(root); });
        const Outcome outcome = runThrough(backend, "/bin/mv", {"-f", source, kImage});
        QVERIFY(!outcome.started);
        const auto quoted = [](const std::string& path) { return QByteArray::fromStdString(QuotedPath::quoted(path)); };
        // The launcher path, --root, the tool and -f appear as they are; only the three paths are
        // quoted.
        const QList<QByteArray> expected{QFile::encodeName(kLauncher), "--root", quoted(root), "/bin/mv", "-f",
                                         quoted(source.toStdString()), quoted(kImage.toStdString())};
        // Splitting on NUL leaves an empty item after the last terminator, and mid drops it along
        // with anything past the expected arguments.
        QCOMPARE(bytesOf(recorded).split('\0').mid(0, expected.size()), expected);
        // Worked example: the trailing "/Mac\nintosh\" … #\xe9" becomes "/Mac\\nintosh\\\" …
        // #\\xe9" inside surrounding double quotes, while the plain directory prefix is left as it
        // is.
        QCOMPARE(quoted(root), QFile::encodeName(dir.path()).prepend('"') + "/Mac\\nintosh\\\" /bin/cp -f A B #\\xe9\"");
    }

    void aMissingToolIsItsOwnFailure_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("elevator");
        // A missing pkexec and a missing launcher with no pkexec both expect -60031, so a missing
        // tool is not confused with any pkexec status.
        QTest::newRow("no pkexec") << kLauncher << QStringLiteral("/nonexistent/pkexec");
        QTest::newRow("no launcher") << QStringLiteral("/nonexistent/sceneva-launcher") << QString();
    }
    void aMissingToolIsItsOwnFailure()
    {
        QFETCH(QString, launcher);
        QFETCH(QString, elevator);
        // The root "/nonexistent" never comes into play, since the start fails before any volume
        // is used.
        LauncherAuthorization backend(launcher, elevator, "/nonexistent");
        const Outcome outcome = runThrough(backend, "/bin/cp", {"-f", "/nonexistent/a", kImage});
        QVERIFY(!outcome.started);
        QCOMPARE(outcome.errorNumber, -60031);
    }

    void theWindowGoesOnWhileTheAgentAsks()
    {
        QTemporaryDir dir;
        // The script waits 0.5 s and then exits 126. If AuthorizeAndExecute blocked the event
        // loop, the 20 ms ticker would fire far fewer than the roughly 25 times possible.
        LauncherAuthorization backend(kLauncher, standIn(dir, "sleep 0.5; exit 126"), dir.path().toStdString());
        AuthorizationShell shell(backend);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(20);
        // value_or(true) makes both a missing value and a true result fail the check.
        QVERIFY(!awaitValue(shell.AuthorizeAndExecute("/bin/mv", {"-f", "/a", "/b"})).value_or(true));
        // Requiring only 5 ticks leaves room for a slow machine while still catching a blocked
        // loop.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    }

    void theEndOfTheCommandIsAwaitedWithoutTakingIt()
    {
        QTemporaryDir dir;
        // A command that outlives its start: the stand-in holds the launcher's output open.
        const QString root = volumeIn(dir);
        // The script runs the launcher and then sleeps 0.3 s, so the command ends well after it
        // started.
        LauncherAuthorization backend(kLauncher, standIn(dir, "\"$@\"; sleep 0.3"), root.toStdString());
        AuthorizationShell shell(backend);
        const QString source = dir.filePath(QStringLiteral("a"));
        QVERIFY(writeFile(source, "x"));
        QVERIFY(awaitValue(shell.AuthorizeAndExecute("/bin/cp", {"-f", QFile::encodeName(source), kImage})).value_or(false));
        // A 50 ms wait reports that the command has not ended. The later Poll must still emit
        // Completed exactly once, so waiting does not consume the end.
        QVERIFY(!awaitValue(shell.waitForCommandEnd(std::chrono::milliseconds(50)))->ended);
        const auto end = awaitValue(shell.waitForCommandEnd(std::chrono::milliseconds(5000)));
        QVERIFY(end && end->ended);
        QCOMPARE(end->failure, CommandFailure::None);
        QSignalSpy completed(&shell, &AuthorizationShell::Completed);
        shell.Poll();
        QCOMPARE(completed.size(), 1);
        QCOMPARE(bytesOf(root + QString::fromLatin1(kImage)), QByteArray("x"));
    }

    // The launcher's exit status after its marker tells how the command ended; its reason comes
    // from its standard error, never from the output the window shows.
    void theCommandsEndIsTold_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QByteArray>("told"); // besides the command's own words
        QTest::newRow("done") << 0 << int(CommandFailure::None) << QByteArray();
        QTest::newRow("read-only") << 65 << int(CommandFailure::ReadOnly) << QByteArray();
        QTest::newRow("no space") << 66 << int(CommandFailure::NoSpace) << QByteArray();
        QTest::newRow("permission") << 67 << int(CommandFailure::Permission) << QByteArray();
        QTest::newRow("I/O error") << 68 << int(CommandFailure::InputOutput) << QByteArray();
        QTest::newRow("other") << 69 << int(CommandFailure::Other) << QByteArray();
        // Status 3 lies outside 65–69, so it falls into Other.
        QTest::newRow("nobody's status") << 3 << int(CommandFailure::Other) << QByteArray();
        // Negative statuses stand for signals: the reason must name the signal's number and name.
        QTest::newRow("killed") << -9 << int(CommandFailure::Other) << QByteArray("ended by signal 9 (SIGKILL)");
        QTest::newRow("terminated") << -15 << int(CommandFailure::Other) << QByteArray("ended by signal 15 (SIGTERM)");
    }
    void theCommandsEndIsTold()
    {
        QFETCH(int, status);
        QFETCH(int, failure);
        QFETCH(QByteArray, told);
        QTemporaryDir dir;
        // A negative status becomes a kill of the script itself; for example, -15 gives "kill -15
        // $$". Any other status becomes "exit N".
        const QByteArray end = status < 0 ? "kill " + QByteArray::number(status) + " $$" : "exit " + QByteArray::number(status);
        // Standard output gets a single byte and standard error gets "the reason". The final
        // ReadAll staying empty shows neither reaches the window's output.
        LauncherAuthorization backend(kLauncher, standIn(dir, "printf '\\006'; echo 'the reason' >&2; " + end), dir.path().toStdString());
        AuthorizationShell shell(backend);
        QVERIFY(awaitValue(shell.AuthorizeAndExecute("/bin/mv", {"-f", "/a", kImage})).value_or(false));
        // Timer1's poll may find the end first; the step still learns how it ended.
        QSignalSpy completed(&shell, &AuthorizationShell::Completed);
        // Up to 200 polls, 10 ms apart, until Completed is emitted.
        for (int turn = 0; turn < 200 && completed.isEmpty(); ++turn) {
            shell.Poll();
            QTest::qWait(10);
        }
        QCOMPARE(completed.size(), 1);
        // Even after Poll has reported the end, waitForCommandEnd still yields the ended state,
        // the failure kind and the reason.
        const auto ended = awaitValue(shell.waitForCommandEnd(std::chrono::milliseconds(5000)));
        QVERIFY(ended && ended->ended);
        QCOMPARE(int(ended->failure), failure);
        QVERIFY(ended->reason.contains("the reason"));
        // Only the signal rows may mention "signal" in the reason.
        QCOMPARE(ended->reason.contains("signal"), !told.isEmpty());
        QVERIFY2(ended->reason.contains(told), ended->reason.constData());
        QCOMPARE(shell.ReadAll(), QByteArray());
    }

    void realPkexecRunsTheLauncherForRoot()
    {
        // The stack lives until the test returns, so pkexec can reach the bus and polkitd for the
        // whole run.
        PolkitStack polkit;
        if (!polkit.isValid())
            QSKIP(polkit.reason().constData());
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("it's a \"login\" image.jpg"));
        const QString root = volumeIn(dir);
        const QString destination = root + QString::fromLatin1(kImage);
        QVERIFY(writeFile(source, "new"));
        // pkexec is named without a path here, unlike the script paths used elsewhere.
        LauncherAuthorization backend(kLauncher, QStringLiteral("pkexec"), root.toStdString());
        const Outcome outcome = runThrough(backend, "/bin/cp", {"-f", QFile::encodeName(source), kImage});
        // Root is authorized for everything; only a stack that does not work here can stop it.
        if (!outcome.started && outcome.errorNumber != -60005 && outcome.errorNumber != -60032)
            QSKIP(qPrintable(QStringLiteral("pkexec could not use the test's polkit (status %1)").arg(outcome.errorNumber)));
        QVERIFY(outcome.started);
        QCOMPARE(outcome.output, QByteArray());
        QCOMPARE(bytesOf(destination), QByteArray("new"));
        // cp leaves its source in place, unlike the mv rows above.
        QVERIFY(QFile::exists(source));
    }
};

// The macro gives the tests a non-GUI application whose event loop drives qWait, QTimer and the
// signal spies.
QTEST_GUILESS_MAIN(LauncherAuthorizationTest)
#include "LauncherAuthorizationTest.moc"
