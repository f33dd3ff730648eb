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
        QCOMPARE(awaitValue(backup.takeBackup()), std::optional<bool>(false));
        QCOMPARE(test.dialogs.messages, QStringList{message});
        QCOMPARE(test.dialogs.quitRequests, 1);
    }

    void aMissingSystemFileIsNotReported()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.path() + QStringLiteral("/Library"));
        QDir().mkpath(dir.path() + QStringLiteral("/System/Library/CoreServices"));
        QVERIFY(writeFile(dir.path() + QStringLiteral("/System/Library/CoreServices/DefaultDesktop.jpg"), "jpeg"));
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const ArtworkLocations locations(test.system, 106);
        FirstRunBackup backup(locations);
        // The logo's folders are missing: resolving its path fails, which is reported.
        QCOMPARE(awaitValue(backup.takeBackup()), std::optional<bool>(false));
        QCOMPARE(bytesOf(dir.path() + QStringLiteral("/Library/com.dravik.sceneva/DefaultDesktop__Apple/DefaultDesktop.jpg")),
                 QByteArray("jpeg"));
        QCOMPARE(test.dialogs.messages.size(), 1);
    }

    void takesOverTheEarlierBackup_data()
    {
        QTest::addColumn<QString>("oldImage"); // "file", "none" or "unreadable"
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<bool>("prefsRemain");
        QTest::newRow("old image present") << "file" << QByteArray("older original") << false;
        QTest::newRow("no old image") << "none" << QByteArray("current system image") << false;
        QTest::newRow("old image cannot be copied") << "unreadable" << QByteArray("current system image") << true;
    }
    void takesOverTheEarlierBackup()
    {
        QFETCH(QString, oldImage);
        QFETCH(QByteArray, backup);
        QFETCH(bool, prefsRemain);
        QTemporaryDir dir;
        const QString work = dir.path() + QStringLiteral("/Library/com.dravik.sceneva/DefaultDesktop__Apple/");
        const QString prefs = dir.path() + QStringLiteral("/Library/Preferences/com.dravik.Prefs/");
        QVERIFY(writeFile(work + QStringLiteral("DefaultDesktop.jpg"), "current system image"));
        QVERIFY(writeFile(prefs + QStringLiteral("other/leftover.txt"), "x"));
        if (oldImage == u"file")
            QVERIFY(writeFile(prefs + QStringLiteral("DefaultDesktop__Apple/DefaultDesktop.jpg"), "older original"));
        else if (oldImage == u"unreadable")
            QDir().mkpath(prefs + QStringLiteral("DefaultDesktop__Apple/DefaultDesktop.jpg"));
        else
            QDir().mkpath(prefs + QStringLiteral("DefaultDesktop__Apple"));
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const ArtworkLocations locations(test.system, 105);
        FirstRunBackup first(locations);
        QCOMPARE(awaitValue(first.takeOverEarlierBackup()), std::optional<bool>(true));
        QCOMPARE(bytesOf(work + QStringLiteral("DefaultDesktop.jpg")), backup);
        QCOMPARE(QFileInfo::exists(prefs), prefsRemain);
        QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("DefaultDesktop.jpg")});
        QVERIFY(test.dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(FirstRunBackupTest)
#include "FirstRunBackupTest.moc"
