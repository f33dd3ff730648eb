// The launcher killed after each of its steps that change the file system, and a launcher that
// dies or cannot start before its command, through the real window: every message says what the
// system file then holds, as its content shows, and the preview shows that content.

#include "JobWorld.h"

#include "support/DrainEvents.h"
#include "support/TestFiles.h"
#include "support/UriListDrop.h"
#include "support/WindowIdle.h"

#include "jobs/JobSteps.h"
#include "ui/Canvas.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"
#include "ui/RoundRectangle.h"

#include <QPushButton>
#include <QTest>

namespace {

const QString kUnchanged = QStringLiteral("The system file is unchanged.");

QImage filled(QSize size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The kill hook of the stepped launcher, set for as long as it lives.
class KillAfter {
public:
    explicit KillAfter(int step) { qputenv("SCENEVA_LAUNCHER_KILL_AFTER", QByteArray::number(step)); }
    ~KillAfter() { qunsetenv("SCENEVA_LAUNCHER_KILL_AFTER"); }
    KillAfter(const KillAfter&) = delete;
    KillAfter& operator=(const KillAfter&) = delete;
};

// Drops a JPEG on the login image's drop target; false when it was refused.
bool dropLoginImage(JobWorld& world, const QByteArray& bytes)
{
    const QString path = world.scene().scratch(QStringLiteral("new login.jpg"));
    if (!writeFile(path, bytes))
        return false;
    const UriListDropResult result = dropUriList(world.window().IWNew(), fileUri(QFile::encodeName(path)) + "\r\n");
    drainEvents();
    return waitUntilIdle(&world.window()) && result.dropAccepted;
}

// Redraws the tab's current-artwork preview from the system file, as the window draws it.
bool redraw(JobWorld& world, int tab)
{
    MainWin& window = world.window();
    return window.startJob([tab](MainWin& w) -> QCoro::Task<> {
        if (tab == 0)
            co_await w.session().drawCurrentImage(w);
        else
            w.session().drawCurrentLogo(w);
    }) && waitUntilIdle(&window);
}

// The preview shows what the system file holds: drawing it again from the file gives the same.
void checkPreviewShowsTheSystemFile(JobWorld& world, int tab)
{
    const Picture shown = world.currentPreview(tab);
    QVERIFY(redraw(world, tab));
    const Picture drawn = world.currentPreview(tab);
    QVERIFY(shown && drawn);
    QCOMPARE(*shown, *drawn);
}

} // namespace

class KilledStepTest : public QObject {
    Q_OBJECT

private slots:
    // An install's move (10.6, into the system folder) and a restore's copy (10.7 logo), each
    // killed after its first step, then its second, and so on until a run finishes. A kill
    // before the rename leaves the old file, which the message calls unchanged and the window
    // keeps; a kill after it leaves the new one, which the message calls in place and the
    // preview shows. Never a wrong password.
    void aKillAtAnyStepIsToldAsTheSystemFileShows_data()
    {
        addVersionColumn();
        QTest::addColumn<int>("tab");
        QTest::newRow("10.6 image install") << QStringLiteral("10.6") << 0;
        QTest::newRow("10.7 logo restore") << QStringLiteral("10.7") << 1;
    }
    void aKillAtAnyStepIsToldAsTheSystemFileShows()
    {
        QFETCH(QString, version);
        QFETCH(int, tab);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        world.platform().authorization.useLauncher(QStringLiteral(SCENEVA_LAUNCHER_STEPPED));
        world.showTab(tab);
        const QString system = world.systemFile(tab);
        // The install puts the dropped file in place; the restore the backup over another logo.
        const QByteArray old = tab == 0 ? bytesOf(system) : encodedImage(filled(QSize(70, 50), Qt::red), "PNG");
        const QByteArray installed = tab == 0 ? encodedImage(filled(QSize(640, 400), Qt::blue), "JPEG") : bytesOf(world.backupFile(1));
        QVERIFY(old != installed);
        bool finished = false;
        int unchanged = 0;
        int inPlace = 0;
        for (int step = 1; step < 30 && !finished; ++step) {
            QVERIFY(writeFile(system, old));
            QVERIFY(redraw(world, tab));
            if (tab == 0)
                QVERIFY(dropLoginImage(world, installed));
            world.clearLog();
            {
                const KillAfter kill(step);
                QVERIFY(world.click(tab == 0 ? window.SetButton() : window.ResetButton()));
            }
            const QString row = QStringLiteral("killed after step %1").arg(step);
            const QStringList messages = world.platform().dialogs.messages;
            const QByteArray now = bytesOf(system);
            QVERIFY2(now == old || now == installed, qPrintable(row));
            finished = messages.isEmpty();
            if (finished) {
                QCOMPARE(now, installed);
            } else {
                QCOMPARE(messages.size(), 1);
                QVERIFY2(!messages.first().contains(QStringLiteral("password")), qPrintable(messages.first()));
                if (now == installed) {
                    ++inPlace;
                    QVERIFY2(messages.first().endsWith(tab == 0 ? QStringLiteral("The new artwork is in place.")
                                                                : QStringLiteral("The original artwork is in place.")),
                             qPrintable(row + u' ' + messages.first()));
                } else {
                    ++unchanged;
                    QVERIFY2(messages.first().endsWith(kUnchanged), qPrintable(row + u' ' + messages.first()));
                }
            }
            checkPreviewShowsTheSystemFile(world, tab);
        }
        QVERIFY(finished);
        // Both outcomes were met: the kill table reaches both sides of the rename.
        QVERIFY(unchanged > 0);
        QVERIFY(inPlace > 0);
    }

    // The launcher ended, or never started, before its command: no password was refused, so
    // none is blamed; the message gives the status and what the file holds, which is unchanged.
    void aLauncherThatDiedBeforeItsCommandIsNoWrongPassword_data()
    {
        QTest::addColumn<QByteArray>("elevator"); // a stand-in for pkexec; empty: none
        QTest::addColumn<QString>("launcher");    // empty: the build's own
        QTest::addColumn<QString>("message");
        const QString died = QStringLiteral("The helper that changes system files ended before it started its command (status -60008).\n\n")
            + kUnchanged;
        QTest::newRow("killed under the elevation tool") << QByteArray("kill -9 $$") << QString() << died;
        QTest::newRow("ended under the elevation tool") << QByteArray("exit 1") << QString() << died;
        QTest::newRow("launcher missing") << QByteArray() << QStringLiteral("/nonexistent/sceneva-launcher")
                                          << QStringLiteral("The helper that changes system files could not be started (status -60031).\n\n") + kUnchanged;
    }
    void aLauncherThatDiedBeforeItsCommandIsNoWrongPassword()
    {
        QFETCH(QByteArray, elevator);
        QFETCH(QString, launcher);
        QFETCH(QString, message);
        JobWorld world(QStringLiteral("10.8"));
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        world.showTab(1);
        const QString system = world.systemFile(1);
        const QByteArray before = bytesOf(system);
        QVERIFY(writeFile(world.scene().scratch(QStringLiteral("logo.png")), encodedImage(filled(QSize(60, 40), Qt::green), "PNG")));
        const UriListDropResult dropped = dropUriList(
            window.RoundRectangle2(), fileUri(QFile::encodeName(world.scene().scratch(QStringLiteral("logo.png")))) + "\r\n");
        drainEvents();
        QVERIFY(waitUntilIdle(&window));
        QVERIFY(dropped.dropAccepted);
        if (!elevator.isEmpty()) {
            const QString stand = world.scene().scratch(QStringLiteral("pkexec"));
            QVERIFY(writeFile(stand, "#!/bin/sh\n" + elevator + "\n"));
            QVERIFY(QFile::setPermissions(stand, QFile::ReadOwner | QFile::ExeOwner));
            world.platform().authorization.useElevator(stand);
        }
        if (!launcher.isEmpty())
            world.platform().authorization.useLauncher(launcher);
        world.clearLog();

        QVERIFY(world.click(window.SetButton()));
        QCOMPARE(world.platform().dialogs.messages, QStringList{message});
        QCOMPARE(bytesOf(system), before);
        QVERIFY(!QFile::exists(world.stagedLogo()));
        checkPreviewShowsTheSystemFile(world, 1);
    }
};

QTEST_MAIN(KilledStepTest)
#include "KilledStepTest.moc"
