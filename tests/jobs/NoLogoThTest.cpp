// The no-logo job through the real window on every system generation: one transparent pixel as
// a 1 x 1 PNG in the system's logo file, the window afterwards, the refused and cancelled
// password, and the restore that brings the system's logo back.

#include "JobWorld.h"

#include "support/TestFiles.h"
#include "support/WindowIdle.h"

#include "jobs/JobSteps.h"
#include "platform/RepeatingTimer.h"
#include "artwork/BuiltinPictures.h"
#include "ui/Canvas.h"
#include "ui/MainWin.h"
#include "ui/ProgressWheel.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

void checkClosedWindow(MainWin& window)
{
    QVERIFY(!window.StatusText()->isVisible());
    QVERIFY(!window.PWheel()->isVisible());
    QVERIFY(!window.SetButton()->isEnabled());
    QCOMPARE(window.LogoNew()->backdrop(), BuiltinPictures::NoLG());
    QVERIFY(window.MyLogo);
    QCOMPARE(window.MyLogo->size(), QSize(1, 1));
    QCOMPARE(qAlpha(window.MyLogo->pixel(0, 0)), 0);
}

} // namespace

class NoLogoThTest : public QObject {
    Q_OBJECT

private slots:
    void theLogoBecomesOneTransparentPixel_data()
    {
        addVersionRows();
    }
    void theLogoBecomesOneTransparentPixel()
    {
        QFETCH(QString, version);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(1);
        world.showTab(1);
        world.clearLog();

        QTest::mouseClick(window.ButtonNoLogo(), Qt::LeftButton);
        // While the job runs the new-logo preview says "no logo".
        QVERIFY(window.PWheel()->isVisible());
        QVERIFY(window.StatusText()->isVisible());
        QCOMPARE(window.LogoNew()->backdrop(), BuiltinPictures::NoLG2());
        QVERIFY(waitUntilIdle(&window));

        const QByteArray installed = bytesOf(system);
        QVERIFY(installed.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage pixel = QImage::fromData(installed, "PNG");
        QCOMPARE(pixel.size(), QSize(1, 1));
        QVERIFY(pixel.hasAlphaChannel());
        QCOMPARE(qAlpha(pixel.pixel(0, 0)), 0);
        QCOMPARE(world.steps(), (QStringList{"pause 500", world.privileged("/bin/mv", world.stagedLogo(), system),
                                             "pause 1000"}));
        QCOMPARE(tree(world.scene().working(QStringLiteral("DefaultLogo__Temp"))), QStringList());
        // The current-logo preview knows the empty logo.
        QCOMPARE(window.LogoCur()->backdrop(), BuiltinPictures::NoLG2());
        checkClosedWindow(window);
        // Switching tabs keeps the button disabled.
        world.showTab(0);
        world.showTab(1);
        QVERIFY(!window.SetButton()->isEnabled());

        // The restore brings the system's logo back.
        world.clearLog();
        QVERIFY(world.click(window.ResetButton()));
        QCOMPARE(bytesOf(system), bytesOf(world.scene().logoBackup()));
        QVERIFY(window.LogoCur()->backdrop() != BuiltinPictures::NoLG2());
    }

    void aCancelledOrRefusedPasswordChangesNothing_data()
    {
        addVersionColumn();
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("messages");
        for (const QString& version : kVersions) {
            QTest::newRow(qPrintable(version + QStringLiteral(", cancelled"))) << version << -60006 << QStringList();
            QTest::newRow(qPrintable(version + QStringLiteral(", wrong password")))
                << version << -60005 << QStringList{kUnknownError, kWrongPassword};
        }
    }
    void aCancelledOrRefusedPasswordChangesNothing()
    {
        QFETCH(QString, version);
        QFETCH(int, status);
        QFETCH(QStringList, messages);
        JobWorld world(version);
        QVERIFY(world.isValid());
        const QString system = world.systemFile(1);
        const QByteArray before = bytesOf(system);
        world.showTab(1);
        // Off, as the end of an earlier command leaves it: this job does not switch it back on.
        world.window().Timer1()->stop();
        world.clearLog();
        world.platform().authorization.script.push_back(ScriptedStart::refused(status));

        QVERIFY(world.click(world.window().ButtonNoLogo()));
        QVERIFY(!world.window().Timer1()->isActive());
        QCOMPARE(bytesOf(system), before);
        const QStringList expected{"pause 500", world.privileged("/bin/mv", world.stagedLogo(), system)};
        QCOMPARE(world.steps(), expected + messageSteps(messages));
        QVERIFY(!QFile::exists(world.stagedLogo()));
        QCOMPARE(world.window().LogoCur()->backdrop() == BuiltinPictures::NoLG2(), false);
        checkClosedWindow(world.window());
    }

    // Without its staging folder the empty logo cannot be written: a missing object, so the
    // fallback runs. It has nothing to move and asks for no password, and closes as the body
    // would; on 10.5 and 10.6 it also switches Timer1 back on (off before the click, as the end
    // of an earlier command leaves it), elsewhere not.
    void aStagingFolderThatHasGoneFallsBackWithoutAPassword_data()
    {
        addVersionRows();
    }
    void aStagingFolderThatHasGoneFallsBackWithoutAPassword()
    {
        QFETCH(QString, version);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(1);
        const QByteArray before = bytesOf(system);
        const Picture logoShown = window.LogoCur()->backdrop();
        world.showTab(1);
        QVERIFY(QDir(world.scene().working(QStringLiteral("DefaultLogo__Temp"))).removeRecursively());
        window.Timer1()->stop();
        world.clearLog();

        QVERIFY(world.click(window.ButtonNoLogo()));
        QCOMPARE(world.platform().authorization.calls.size(), 0);
        QCOMPARE(world.steps(), QStringList());
        QCOMPARE(bytesOf(system), before);
        QCOMPARE(window.Timer1()->isActive(), JobSteps::usesTiffLogo(world.generation().code));
        // Redrawn from the system's unchanged logo.
        QVERIFY(window.LogoCur()->backdrop() != logoShown);
        QCOMPARE(*window.LogoCur()->backdrop(), *logoShown);
        checkClosedWindow(window);
    }
};

QTEST_MAIN(NoLogoThTest)
#include "NoLogoThTest.moc"
