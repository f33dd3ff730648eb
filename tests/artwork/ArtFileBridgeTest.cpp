#include "AwaitTask.h"
#include "DemoVolume.h"
#include "TestFiles.h"
#include "TestPlatform.h"
#include "app/ArtworkLocations.h"
#include "artwork/ArtFileBridge.h"

#include <QDir>
#include <QFile>
#include <QTest>

class ArtFileBridgeTest : public QObject {
    Q_OBJECT

private slots:
    // A bundle and a home folder whose names would run commands if they reached the shell as they
    // are: the bridge must still copy, unpack and repack, and nothing else may happen.
    void runsTheToolWithHostilePaths()
    {
        DemoVolume volume(QStringLiteral("10.8"));
        QVERIFY(volume.isValid());
        QTemporaryDir dir;
        const QString odd = dir.path() + QStringLiteral("/My Apps; touch PWNED/it's $(touch PWNED2) `x`");
        const QString bundle = odd + QStringLiteral("/Sceneva.app/Contents");
        const QString home = odd + QStringLiteral("/home \\ \"q\"");
        QDir().mkpath(bundle + QStringLiteral("/MacOS"));
        QDir().mkpath(bundle + QStringLiteral("/Resources"));
        QVERIFY(QFile::copy(QStringLiteral(SCENEVA_BALLOONHELP), bundle + QStringLiteral("/Resources/BalloonHelp")));
        QFile(bundle + QStringLiteral("/Resources/BalloonHelp")).setPermissions(QFile::ExeOwner | QFile::ReadOwner);
        const QString temp = home + QStringLiteral("/Library/com.dravik.sceneva/DefaultDesktop__Temp");
        QDir().mkpath(temp);

        HostOptions options = TestPlatform::optionsFor(volume.root(), home);
        options.executable = (bundle + QStringLiteral("/MacOS/Sceneva")).toStdString();
        TestPlatform test(options);
        const ArtworkLocations locations(test.system, 1080);
        const ArtFileBridge bridge(locations);

        const QByteArray tool = locations.artFileTool().shellPath();
        const QByteArray shellTemp = locations.desktopTemp().shellPath();
        QCOMPARE(bridge.copyCommand(), "cp " + locations.imageFile().shellPath());
        QCOMPARE(bridge.copyParameters(), shellTemp);
        QCOMPARE(bridge.unpackCommand(), tool + " -d " + shellTemp + "/SArtFile.bin " + shellTemp + "/files");
        QCOMPARE(bridge.repackCommand(), tool + " -e " + shellTemp + "/files " + shellTemp + "/SArtFile_.bin ");

        QVERIFY(awaitTask(bridge.copyArtFile()));
        QVERIFY(awaitTask(bridge.unpack()));
        QCOMPARE(test.runner.commands.first(), bridge.copyCommand() + ' ' + bridge.copyParameters());
        QCOMPARE(bytesOf(temp + QStringLiteral("/SArtFile.bin")),
                 bytesOf(volume.systemPath(QStringLiteral("System/Library/PrivateFrameworks/CoreUI.framework/Resources/SArtFile.bin"))));
        QVERIFY(QFileInfo::exists(temp + QStringLiteral("/files/272-1.png")));
        QVERIFY(QFileInfo::exists(temp + QStringLiteral("/files/272-2.png")));

        QVERIFY(awaitTask(bridge.repack()));
        QVERIFY(!bytesOf(temp + QStringLiteral("/SArtFile_.bin")).isEmpty());
        QCOMPARE(bytesOf(temp + QStringLiteral("/SArtFile_.bin")), bytesOf(temp + QStringLiteral("/SArtFile.bin")));

        for (const QString& planted : {QStringLiteral("PWNED"), QStringLiteral("PWNED2")}) {
            QVERIFY(!QFileInfo::exists(dir.path() + u'/' + planted));
            QVERIFY(!QFileInfo::exists(QDir::currentPath() + u'/' + planted));
        }
    }
};

QTEST_GUILESS_MAIN(ArtFileBridgeTest)
#include "ArtFileBridgeTest.moc"
