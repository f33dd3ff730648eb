/*
 * Tests FirstRunBackup on a temporary folder tree that TestPlatform treats as both root and home.
 * One test checks that a home that cannot be resolved gives a message for that version code and
 * one quit request. Another checks that a backup missing its logo leaves Library empty. The last
 * builds an earlier backup under Preferences in four states, awaits takeBackup and then
 * takeOverEarlierBackup, and checks what ends up in the working folder. Results come through
 * awaitValue as an optional, so the comparisons also check that each task finished.
 */
#include "AwaitTask.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "app/ArtworkLocations.h"
#include "store/FirstRunBackup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class FirstRunBackupTest : public QObject {
    Q_OBJECT

private slots:
    // Five version codes, where 105 and 106 expect the same message text.
    void anUnresolvablePathShowsTheVersionsProblem_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("105") << 105 << "A problem has occurred. #100/10.5-6\n\nSceneva must quit now!";
        QTest::newRow("106") << 106 << "A problem has occurred. #100/10.5-6\n\nSceneva must quit now!";
        QTest::newRow("107") << 107 << "A problem has occurred. #100/10.5-7\n\nSceneva must quit now!";
        QTest::newRow("1074") << 1074 << "A problem has occurred. #100/10-7-4\n\nSceneva must quit now!";
        QTest::newRow("1080") << 1080 << "A problem has occurred. #100/10-7-4/10-8\n\nSceneva must quit now!";
    }
    void anUnresolvablePathShowsTheVersionsProblem()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The home folder does not exist, so the working folder cannot be resolved.
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path() + QStringLiteral("/absent")));
        const ArtworkLocations locations(test.system, code);
        FirstRunBackup backup(locations);
        // Comparing with optional(false) requires the task to have finished and to have reported
        // failure.
        QCOMPARE(awaitValue(backup.takeBackup()), std::optional<bool>(false));
        // Exactly one message and exactly one quit request are expected, not one per failed path.
        QCOMPARE(test.dialogs.messages, QStringList{message});
        QCOMPARE(test.dialogs.quitRequests, 1);
    }

    // A backup that misses a file is never put in place, so the next start takes it again.
    void aBackupMissingAFileIsNeverPutInPlace()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.path() + QStringLiteral("/Library"));
        // Only the image is written, so the logo's folders are absent.
        QVERIFY(writeFile(dir.path() + QStringLiteral("/System/Library/CoreServices/DefaultDesktop.jpg"), "jpeg"));
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const ArtworkLocations locations(test.system, 106);
        FirstRunBackup backup(locations);
        // The logo's folders are missing: resolving its path fails, which is reported.
        QCOMPARE(awaitValue(backup.takeBackup()), std::optional<bool>(false));
        QCOMPARE(test.dialogs.messages.size(), 1);
        // Listing with hidden entries included shows that nothing, not even a partial or scratch
        // folder, was left under Library.
        QCOMPARE(QDir(dir.path() + QStringLiteral("/Library")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void takesOverTheEarlierBackup_data()
    {
        // The four states of the earlier image are: a real file, a folder without it, a folder in
        // the file's place so it cannot be copied, or no image folder at all.
        QTest::addColumn<QString>("oldImage"); // "file", "none", "unreadable" or "no folder"
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<bool>("prefsRemain");
        QTest::addColumn<QString>("message"); // empty: none
        const QString p110 = QStringLiteral("A problem has occurred. #110\n\nSceneva must quit now!");
        QTest::newRow("old image present") << "file" << QByteArray("older original") << false << QString();
        QTest::newRow("no old image") << "none" << QByteArray("current system image") << false << QString();
        QTest::newRow("old image cannot be copied") << "unreadable" << QByteArray("current system image") << true
                                                    << QString();
        QTest::newRow("no old image folder") << "no folder" << QByteArray("current system image") << true << p110;
    }
    void takesOverTheEarlierBackup()
    {
        QFETCH(QString, oldImage);
        QFETCH(QByteArray, backup);
        QFETCH(bool, prefsRemain);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString library = dir.path() + QStringLiteral("/Library/");
        const QString work = library + QStringLiteral("com.dravik.sceneva/DefaultDesktop__Apple/");
        const QString prefs = library + QStringLiteral("Preferences/com.dravik.Prefs/");
        QVERIFY(writeFile(dir.path() + QStringLiteral("/System/Library/CoreServices/DefaultDesktop.jpg"),
                          "current system image"));
        QVERIFY(writeFile(dir.path() + QStringLiteral("/System/Library/CoreServices/SecurityAgentPlugins/"
                                                      "loginwindow.bundle/Contents/Resources/applelogo.tif"),
                          "current system logo"));
        // A leftover in another subfolder shows that a successful take-over removes the whole
        // earlier folder, not just its image folder.
        QVERIFY(writeFile(prefs + QStringLiteral("other/leftover.txt"), "x"));
        if (oldImage == u"file")
            QVERIFY(writeFile(prefs + QStringLiteral("DefaultDesktop__Apple/DefaultDesktop.jpg"), "older original"));
        else if (oldImage == u"unreadable")
            QDir().mkpath(prefs + QStringLiteral("DefaultDesktop__Apple/DefaultDesktop.jpg"));
        else if (oldImage == u"none")
            QDir().mkpath(prefs + QStringLiteral("DefaultDesktop__Apple"));
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const ArtworkLocations locations(test.system, 105);
        FirstRunBackup first(locations);
        // With this layout and code 105, the earlier backup must be reported as waiting before
        // anything is taken.
        QVERIFY(first.earlierBackupWaiting());
        QCOMPARE(awaitValue(first.takeBackup()), std::optional<bool>(true));
        // The fresh backup waits for the take-over before it goes in place.
        QVERIFY(!QFileInfo::exists(library + QStringLiteral("com.dravik.sceneva")));

        // Expected true exactly when no message is expected. Only the "no folder" row fails, with
        // message #110.
        QCOMPARE(awaitValue(first.takeOverEarlierBackup()), std::optional<bool>(message.isEmpty()));
        // The working image holds the older original when it could be copied, and otherwise the
        // fresh copy of the current system image.
        QCOMPARE(bytesOf(work + QStringLiteral("DefaultDesktop.jpg")), backup);
        QCOMPARE(QFileInfo::exists(prefs), prefsRemain);
        QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("DefaultDesktop.jpg")});
        // Sorted by name ignoring case, Library must hold just these two entries, so no scratch
        // folder is left over. Preferences stays even in rows where the earlier folder is removed.
        QCOMPARE(QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase),
                 QStringList({QStringLiteral("com.dravik.sceneva"), QStringLiteral("Preferences")}));
        QCOMPARE(test.dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
    }
};

QTEST_MAIN(FirstRunBackupTest)
#include "FirstRunBackupTest.moc"
