// The restore job through the real window on every system generation: the backup copied back
// by the real launcher, the cancelled and refused password, a missing backup, and a preview
// that ends the program.

#include "JobWorld.h"

#include "support/TestFiles.h"
#include "support/WindowIdle.h"

#include "jobs/JobSteps.h"
#include "platform/RepeatingTimer.h"
#include "artwork/BuiltinPictures.h"
#include "ui/Canvas.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"
#include "privileged/AuthorizationShell.h"
#include "ui/ProgressWheel.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// What one restore does around its copy, in order. The art-file preview copies the art file
// (200 ms) and unpacks it (1000 ms) after the staging folder was emptied.
QStringList restoreSteps(const JobWorld& world, int tab, const QStringList& step)
{
    if (tab == 1)
        return step;
    QStringList steps{"pause 200", "pause 200"};
    steps << step << "pause 200";
    if (world.generation().usesArtFile())
        steps << "pause 200" << world.imagePreviewSteps() << "pause 200";
    return steps;
}

QByteArray pngBytes(Qt::GlobalColor colour)
{
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(colour);
    return encodedImage(image, "PNG");
}

QStringList copyStep(const JobWorld& world, int tab)
{
    const QString system = world.systemFile(tab);
    const QString destination = tab == 0 ? folderOf(system) : system;
    return {world.privileged("/bin/cp", world.backupFile(tab), destination), "pause 800"};
}

// Every generation on both tabs.
void versionsAndTabs()
{
    addVersionColumn();
    QTest::addColumn<int>("tab");
    for (const QString& version : kVersions) {
        QTest::newRow(qPrintable(version + QStringLiteral(" image"))) << version << 0;
        QTest::newRow(qPrintable(version + QStringLiteral(" logo"))) << version << 1;
    }
}

// How a restore leaves Timer1, which the tests switch off before the click as the end of an
// earlier command leaves it. The closing steps switch it back on after the copy. A copy that
// started is then still live when the job ends, unless the art-file preview's pauses gave the
// timer a tick: that tick read the command's end and switched the timer off again.
// A retry can also meet a tick that the body's closing steps set going: whether that tick finds
// the copy ended depends on how fast the launcher was, so its copy may or may not be live.
enum class Polling { On, OnWithCopyLive, OnAfterRetry, OffAfterReadingTheEnd };

Polling pollingAfterStartedCopy(const JobWorld& world, int tab)
{
    return tab == 0 && world.generation().usesArtFile() ? Polling::OffAfterReadingTheEnd : Polling::OnWithCopyLive;
}

// The window after every restore that ran its closing steps: the job's own traces gone, Timer1
// as the closing steps leave it, the user's new pictures untouched.
void checkClosedWindow(MainWin& window, Polling polling = Polling::On)
{
    QVERIFY(!window.StatusText()->isVisible());
    QVERIFY(!window.PWheel()->isVisible());
    QCOMPARE(window.Timer1()->isActive(), polling != Polling::OffAfterReadingTheEnd);
    if (polling != Polling::OnAfterRetry)
        QCOMPARE(window.AuthorizationShell1()->isLive(), polling == Polling::OnWithCopyLive);
    QCOMPARE(window.IWNew()->picture(), BuiltinPictures::NoIMG());
    QCOMPARE(window.LogoNew()->backdrop(), BuiltinPictures::NoLG());
    QVERIFY(!window.SetButton()->isEnabled());
}

} // namespace

class ReSetThTest : public QObject {
    Q_OBJECT

private slots:
    void aRestoreBringsTheBackupBackAndASecondOneChangesNothing_data() { versionsAndTabs(); }
    void aRestoreBringsTheBackupBackAndASecondOneChangesNothing()
    {
        QFETCH(QString, version);
        QFETCH(int, tab);
        JobWorld world(version);
        QVERIFY(world.isValid());
        const Generation& g = world.generation();
        const QString system = world.systemFile(tab);
        const QString backup = world.backupFile(tab);
        const QStringList backupsBefore = digest(world.scene().working(QStringLiteral("DefaultDesktop__Apple")))
                                        + digest(world.scene().working(QStringLiteral("DefaultLogo__Apple")));
        world.showTab(tab);
        // Drawn at the start from the system's own file, whose bytes the backup holds.
        const Picture original = world.currentPreview(tab);
        QVERIFY(original);
        // Changed by an earlier install: another picture, or an art file the tool cannot read.
        const bool artFile = g.usesArtFile() && tab == 0;
        QVERIFY(writeFile(system, artFile ? QByteArray("changed by an earlier install") : pngBytes(Qt::red)));
        const QString temp = world.scene().working(QStringLiteral("DefaultDesktop__Temp"));

        for (int round = 0; round < 2; ++round) {
            // What an earlier install or preview may have left in the staging folder.
            if (artFile) {
                QVERIFY(writeFile(temp + QStringLiteral("/files/left by an earlier install.png"), pngBytes(Qt::red)));
                QVERIFY(writeFile(temp + QStringLiteral("/SArtFile_.bin"), "an earlier repack"));
            }
            const Picture shownBefore = world.currentPreview(tab);
            world.window().Timer1()->stop();
            world.clearLog();
            // The staging folder as each pause begins.
            QList<QStringList> stagedAtPause;
            world.platform().log.observer = [&](const QString& entry) {
                if (entry.startsWith(QLatin1String("pause")))
                    stagedAtPause << tree(temp);
            };
            QVERIFY(world.click(world.window().ResetButton()));
            world.platform().log.observer = nullptr;
            QCOMPARE(bytesOf(system), bytesOf(backup));
            QCOMPARE(world.steps(), restoreSteps(world, tab, copyStep(world, tab)));
            checkClosedWindow(world.window(), pollingAfterStartedCopy(world, tab));
            // The preview was drawn anew, from the restored file.
            const Picture shown = world.currentPreview(tab);
            QVERIFY(shown);
            QVERIFY(shown != shownBefore);
            QCOMPARE(*shown, *original);
            // The staging folder is emptied before the pause ahead of the preview, which then
            // unpacks the restored art file into it.
            if (artFile) {
                const QStringList steps = world.steps();
                const int previewCopy = int(steps.indexOf(world.imagePreviewSteps().first()));
                QVERIFY(previewCopy > 0 && steps.at(previewCopy - 1) == QStringLiteral("pause 200"));
                QCOMPARE(stagedAtPause.at(int(steps.mid(0, previewCopy).filter(QRegularExpression("^pause")).size()) - 1),
                         QStringList());
                const Unpacked restored(system);
                QVERIFY(restored.isValid());
                QCOMPARE(tree(temp), sorted(QStringList{"SArtFile.bin", "files/"} + prefixed("files/", restored.names())));
            }
        }
        QCOMPARE(digest(world.scene().working(QStringLiteral("DefaultDesktop__Apple")))
                     + digest(world.scene().working(QStringLiteral("DefaultLogo__Apple"))),
                 backupsBefore);
    }

    void aCancelledOrRefusedPasswordLeavesTheSystemFile_data()
    {
        addVersionColumn();
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("messages");
        for (const QString& version : kVersions) {
            for (int tab : {0, 1}) {
                const QString name = version + (tab == 0 ? QStringLiteral(" image") : QStringLiteral(" logo"));
                QTest::newRow(qPrintable(name + QStringLiteral(", cancelled"))) << version << tab << -60006 << QStringList();
                QTest::newRow(qPrintable(name + QStringLiteral(", wrong password")))
                    << version << tab << -60005 << QStringList{kWrongPassword};
            }
        }
    }
    void aCancelledOrRefusedPasswordLeavesTheSystemFile()
    {
        QFETCH(QString, version);
        QFETCH(int, tab);
        QFETCH(int, status);
        QFETCH(QStringList, messages);
        JobWorld world(version);
        QVERIFY(world.isValid());
        const Generation& g = world.generation();
        const QString system = world.systemFile(tab);
        // A picture every preview can read, so the closing steps show what stayed; the art
        // file stays the system's own, which the scripted refusal never touches either way.
        if (!(tab == 0 && g.usesArtFile()))
            QVERIFY(writeFile(system, pngBytes(Qt::red)));
        const QByteArray systemBefore = bytesOf(system);
        const QStringList backupsBefore = world.backupDigest();
        world.showTab(tab);
        world.window().Timer1()->stop();
        world.clearLog();
        world.platform().authorization.script.push_back(ScriptedStart::refused(status));

        QVERIFY(world.click(world.window().ResetButton()));
        QCOMPARE(bytesOf(system), systemBefore);
        QStringList step{copyStep(world, tab).first()};
        step << messageSteps(messages);
        QCOMPARE(world.steps(), restoreSteps(world, tab, step));
        QCOMPARE(world.platform().dialogs.messages, messages);
        checkClosedWindow(world.window());
        QCOMPARE(world.backupDigest(), backupsBefore);
    }

    void aMissingOrBrokenBackupIsReportedBeforeAnyPassword_data()
    {
        versionsAndTabs();
    }
    void aMissingOrBrokenBackupIsReportedBeforeAnyPassword()
    {
        QFETCH(QString, version);
        QFETCH(int, tab);
        // Damaged: not what it backs up at all, or cut off half-way, as a full disk or a crash
        // of an older copy would leave it.
        for (const char* breakage : {"missing", "empty", "folder", "not a picture or art file", "cut in half"}) {
            JobWorld world(version);
            QVERIFY(world.isValid());
            const QString system = world.systemFile(tab);
            const QByteArray systemBefore = bytesOf(system);
            const QString backup = world.backupFile(tab);
            const QByteArray whole = bytesOf(backup);
            QVERIFY(QFile::remove(backup));
            if (qstrcmp(breakage, "not a picture or art file") == 0)
                QVERIFY(writeFile(backup, "no picture, no art file"));
            if (qstrcmp(breakage, "cut in half") == 0)
                QVERIFY(writeFile(backup, whole.left(whole.size() / 2)));
            if (qstrcmp(breakage, "empty") == 0)
                QVERIFY(writeFile(backup, {}));
            if (qstrcmp(breakage, "folder") == 0)
                QVERIFY(QDir().mkpath(backup));
            world.showTab(tab);
            world.window().Timer1()->stop();
            world.clearLog();

            QVERIFY(world.click(world.window().ResetButton()));
            QCOMPARE(world.platform().authorization.calls.size(), 0);
            QVERIFY2(world.platform().dialogs.messages.size() == 1, breakage);
            const QString message = world.platform().dialogs.messages.first();
            QVERIFY2(message.contains(QStringLiteral("backup is missing or damaged")), qPrintable(message));
            QVERIFY(message.contains(backup));
            QVERIFY(message.contains(tab == 0 ? QStringLiteral("login image") : QStringLiteral("login logo")));
            QCOMPARE(bytesOf(system), systemBefore);
            checkClosedWindow(world.window());
        }
    }

    // The current-artwork preview is where a restore meets a missing object: a system file that
    // was removed or spoilt after the start, with the copy cancelled or refused, cannot be shown.
    // The fallback then copies once more (a second password) and shows the restored file. On
    // 10.7.4 and 10.8 the image preview ends the program instead, so only their logo rows exist.
    void aPreviewThatCannotReadTheSystemFileRetriesTheCopyOnce_data()
    {
        addVersionColumn();
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<int>("status");
        for (const QString& version : kVersions) {
            for (int tab : {0, 1}) {
                if (tab == 0 && generationOf(version).usesArtFile())
                    continue;
                const QString name = version + (tab == 0 ? QStringLiteral(" image") : QStringLiteral(" logo"));
                QTest::newRow(qPrintable(name + QStringLiteral(" spoilt, cancelled"))) << version << tab << false << -60006;
                QTest::newRow(qPrintable(name + QStringLiteral(" removed, wrong password"))) << version << tab << true << -60005;
            }
        }
    }
    void aPreviewThatCannotReadTheSystemFileRetriesTheCopyOnce()
    {
        QFETCH(QString, version);
        QFETCH(int, tab);
        QFETCH(bool, removed);
        QFETCH(int, status);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const Generation& g = world.generation();
        const QString system = world.systemFile(tab);
        const QString backup = world.backupFile(tab);
        const QStringList backupsBefore = world.backupDigest();
        world.showTab(tab);
        // Drawn at the start from the file the backup was taken from.
        const Picture original = world.currentPreview(tab);
        QVERIFY(original);
        if (removed)
            QVERIFY(QFile::remove(system));
        else
            QVERIFY(writeFile(system, "no picture any more"));
        window.Timer1()->stop();
        world.clearLog();
        world.platform().authorization.script.push_back(ScriptedStart::refused(status));

        QVERIFY(world.click(window.ResetButton()));
        const QStringList messages = status == -60006 ? QStringList() : QStringList{kWrongPassword};
        QStringList refused{copyStep(world, tab).first()};
        refused << messageSteps(messages);
        // The retry waits as its variant says (longer for the 10.5 and 10.6 logo); on the image
        // tab Timer1 goes on again and the pause before the preview follows.
        QStringList retry = copyStep(world, tab);
        if (tab == 1 && JobSteps::usesTiffLogo(g.code))
            retry.last() = QStringLiteral("pause 1000");
        if (tab == 0)
            retry << QStringLiteral("pause 200");
        QCOMPARE(world.steps(), restoreSteps(world, tab, refused) + retry);
        QCOMPARE(world.platform().dialogs.messages, messages);
        QCOMPARE(world.platform().authorization.calls.size(), 2);
        QCOMPARE(bytesOf(system), bytesOf(backup));
        const Picture shown = world.currentPreview(tab);
        QVERIFY(shown);
        QCOMPARE(*shown, *original);
        checkClosedWindow(window, Polling::OnAfterRetry);
        QCOMPARE(world.backupDigest(), backupsBefore);
    }

    // When the fallback has nothing sound to copy, its body's copy already ran, or the user turns
    // the retry down as well, it asks for no further password, and its own preview meets the same
    // unreadable file. That ends the job as any error it cannot handle does, with the status and
    // the wheel left shown.
    void aFallbackWithNothingToCopyAsksForNoFurtherPassword_data()
    {
        addVersionColumn();
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("situation");
        for (const QString& version : kVersions) {
            for (int tab : {0, 1}) {
                if (tab == 0 && generationOf(version).usesArtFile())
                    continue;
                const QString name = version + (tab == 0 ? QStringLiteral(" image, ") : QStringLiteral(" logo, "));
                for (const char* situation : {"copy ran, nothing changed", "backup missing", "retry cancelled"})
                    QTest::newRow(qPrintable(name + QLatin1String(situation))) << version << tab << QString::fromLatin1(situation);
            }
        }
    }
    void aFallbackWithNothingToCopyAsksForNoFurtherPassword()
    {
        QFETCH(QString, version);
        QFETCH(int, tab);
        QFETCH(QString, situation);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString system = world.systemFile(tab);
        const QString backup = world.backupFile(tab);
        const QByteArray spoilt("no picture any more");
        const QString copy = copyStep(world, tab).first();
        // The body's step and the fallback's own, as the log spells them.
        QStringList bodyStep;
        QStringList retry;
        if (situation == "copy ran, nothing changed") {
            // The body's copy started and ended, yet the system file is still unreadable: the
            // same copy again could only ask for a second password.
            QVERIFY(writeFile(system, spoilt));
            world.platform().authorization.script.push_back(ScriptedStart::started());
            bodyStep = copyStep(world, tab);
        } else if (situation == "backup missing") {
            QVERIFY(QFile::remove(backup));
            QVERIFY(writeFile(system, spoilt));
        } else {
            QVERIFY(writeFile(system, spoilt));
            world.platform().authorization.script.push_back(ScriptedStart::refused(-60006));
            world.platform().authorization.script.push_back(ScriptedStart::refused(-60006));
            bodyStep = QStringList{copy};
            retry = QStringList{copy};
        }
        const QStringList backupsBefore = world.backupDigest();
        world.showTab(tab);
        world.clearLog();

        QVERIFY(world.click(window.ResetButton()));
        const QStringList messages = world.platform().dialogs.messages;
        if (situation == "backup missing") {
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages.first().contains(QStringLiteral("backup is missing or damaged")));
            bodyStep = QStringList{QStringLiteral("message ") + messages.first()};
        } else {
            QCOMPARE(messages, QStringList());
        }
        // The fallback's closing steps stop at its preview: on the image tab after Timer1's pause.
        if (tab == 0)
            retry << QStringLiteral("pause 200");
        QCOMPARE(world.steps(), restoreSteps(world, tab, bodyStep) + retry);
        QCOMPARE(world.platform().authorization.calls.size(), int(bodyStep.count(copy) + retry.count(copy)));
        QCOMPARE(bytesOf(system), spoilt);
        QCOMPARE(world.backupDigest(), backupsBefore);
        QVERIFY(window.StatusText()->isVisible());
        QVERIFY(window.PWheel()->isVisible());
    }

    // With the working folder removed while the program runs, the backup's path cannot even be
    // formed: a missing object before the copy. The fallback then has nothing to copy and says
    // so as the body would, asking for no password, and closes as usual. On 10.7.4 and 10.8 its
    // preview cannot unpack without the working folder, which ends the program as at start.
    void aBackupWhoseFolderHasGoneIsReportedByTheFallback_data() { versionsAndTabs(); }
    void aBackupWhoseFolderHasGoneIsReportedByTheFallback()
    {
        QFETCH(QString, version);
        QFETCH(int, tab);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const Generation& g = world.generation();
        const QString system = world.systemFile(tab);
        const QByteArray systemBefore = bytesOf(system);
        world.showTab(tab);
        QVERIFY(QDir(world.scene().working()).removeRecursively());
        window.Timer1()->stop();
        world.clearLog();

        QVERIFY(world.click(window.ResetButton()));
        QCOMPARE(world.platform().authorization.calls.size(), 0);
        const QStringList messages = world.platform().dialogs.messages;
        QVERIFY(!messages.isEmpty());
        QVERIFY2(messages.first().contains(QStringLiteral("backup is missing or damaged")), qPrintable(messages.first()));
        QVERIFY(messages.first().contains(tab == 0 ? QStringLiteral("login image") : QStringLiteral("login logo")));
        QCOMPARE(bytesOf(system), systemBefore);
        const QString missing = QStringLiteral("message ") + messages.first();
        if (tab == 0 && g.usesArtFile()) {
            QCOMPARE(messages.size(), 2);
            QVERIFY(messages.at(1).contains(g.code == 1080 ? QStringLiteral("#272/10.8") : QStringLiteral("#267/10.7-4")));
            QVERIFY(waitUntilIdle(&window));
            QCOMPARE(world.platform().dialogs.quitRequests, 1);
            return;
        }
        QCOMPARE(messages.size(), 1);
        // Only the image tab's pause before forming the paths, then the fallback's Timer1 pause.
        const QStringList expected = tab == 0 ? QStringList{"pause 200", missing, "pause 200"} : QStringList{missing};
        QCOMPARE(world.steps(), expected);
        checkClosedWindow(window);
    }

    void aRestoreLeavesTheChosenNewPicturesAlone()
    {
        JobWorld world(QStringLiteral("10.8"));
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        // As a drop leaves them: a chosen picture in both previews, the button enabled.
        const Picture image = makePicture(QImage(256, 160, QImage::Format_ARGB32));
        const Picture logo = makePicture(QImage(90, 90, QImage::Format_ARGB32));
        window.IWNew()->setPicture(image);
        window.LogoNew()->setBackdrop(logo);
        window.MyLogo = logo;
        window.Pfad = FileHandle("/somewhere/new image.jpg");
        window.PfadLogo = FileHandle("/somewhere/new logo.png");
        window.SetButton()->setEnabled(true);
        for (int tab : {1, 0}) {
            world.showTab(tab);
            QVERIFY(world.click(window.ResetButton()));
            QCOMPARE(window.IWNew()->picture(), image);
            QCOMPARE(window.LogoNew()->backdrop(), logo);
            QCOMPARE(window.MyLogo, logo);
            QCOMPARE(window.Pfad, FileHandle("/somewhere/new image.jpg"));
            QCOMPARE(window.PfadLogo, FileHandle("/somewhere/new logo.png"));
            QVERIFY(window.SetButton()->isEnabled());
        }
    }

    void aPreviewThatEndsTheProgramEndsTheJobThere_data()
    {
        addVersionColumn();
        QTest::addColumn<QString>("problem");
        QTest::newRow("10.7.4") << QStringLiteral("10.7.4") << QStringLiteral("#267/10.7-4");
        QTest::newRow("10.8") << QStringLiteral("10.8") << QStringLiteral("#272/10.8");
    }
    void aPreviewThatEndsTheProgramEndsTheJobThere()
    {
        QFETCH(QString, version);
        QFETCH(QString, problem);
        JobWorld world(version);
        QVERIFY(world.isValid());
        // A system art file the tool cannot unpack, which the copy (started, yet changing
        // nothing) leaves as it is: the preview gives up.
        QVERIFY(writeFile(world.scene().system(world.generation().image), "not an art file"));
        world.platform().authorization.script.push_back(ScriptedStart::started());
        world.clearLog();
        QVERIFY(world.click(world.window().ResetButton()));
        QCOMPARE(world.platform().dialogs.messages.size(), 1);
        QVERIFY(world.platform().dialogs.messages.first().contains(problem));
        // The quit closes the window, whose close sequence waited for the job's end.
        QVERIFY(waitUntilIdle(&world.window()));
        QCOMPARE(world.platform().dialogs.quitRequests, 1);
        // No step after the preview: only the close sequence's pause follows its message, and
        // the status stays as the job left it.
        const QStringList steps = world.steps();
        const QString message = QStringLiteral("message ") + world.platform().dialogs.messages.first();
        QCOMPARE(steps.mid(steps.indexOf(message) + 1), QStringList{"pause 200"});
        QVERIFY(world.window().StatusText()->isVisible());
        QVERIFY(world.window().PWheel()->isVisible());
    }

    void aSecondClickAndAQuitWhileTheJobRunsWaitForIt()
    {
        JobWorld world(QStringLiteral("10.6"));
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        QVERIFY(writeFile(world.scene().system(kJpegImage), "changed"));
        world.clearLog();
        QTest::mouseClick(window.ResetButton(), Qt::LeftButton);
        QVERIFY(window.PWheel()->isVisible());
        QVERIFY(window.StatusText()->isVisible());
        QTest::mouseClick(window.ResetButton(), Qt::LeftButton);
        window.close();
        QCOMPARE(world.platform().dialogs.quitRequests, 0);
        QVERIFY(waitUntilIdle(&window));
        QCOMPARE(world.platform().authorization.calls.size(), 1);
        QCOMPARE(bytesOf(world.scene().system(kJpegImage)), bytesOf(world.scene().imageBackup()));
        QCOMPARE(world.platform().dialogs.quitRequests, 1);
    }
};

QTEST_MAIN(ReSetThTest)
#include "ReSetThTest.moc"
