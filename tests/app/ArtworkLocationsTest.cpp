/*
 * Checks where ArtworkLocations finds each system and working file for each system code, using
 * folders made under a temporary directory that stands in for both paths given to TestPlatform. It
 * also checks the table of art-file rows, the staging paths, and the bundled tool used with an art
 * file. The last cases cover missing folders: an empty handle where the first level is missing,
 * and MissingObject when a lookup goes below it or the code is unknown.
 */
#include "TestPlatform.h"
#include "app/ArtworkLocations.h"
#include "app/SystemCode.h"
#include "platform/MissingObject.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString jpeg = QStringLiteral("System/Library/CoreServices/DefaultDesktop.jpg");
const QString tiff = QStringLiteral(
    "System/Library/CoreServices/SecurityAgentPlugins/loginwindow.bundle/Contents/Resources/applelogo.tif");
const QString texture = QStringLiteral(
    "System/Library/Frameworks/AppKit.framework/Versions/C/Resources/NSTexturedFullScreenBackgroundColor.png");
const QString linen = QStringLiteral("System/Library/PrivateFrameworks/LoginUIKit.framework/Versions/A/Frameworks/"
                                     "LoginUICore.framework/Versions/A/Resources/appleLinen.png");
const QString art = QStringLiteral("System/Library/PrivateFrameworks/CoreUI.framework/Resources/SArtFile.bin");
// A working path is relative to the temporary directory; the trailing slash lets each row append
// its own folder and file name.
const QString work = QStringLiteral("Library/com.dravik.sceneva/");

// Gives the handle's path relative to the temporary directory, or a marker for an empty handle, so
// a location that was not found shows up clearly in a failed comparison.
QString relative(const QString& base, const FileHandle& handle)
{
    if (handle.isEmpty())
        return QStringLiteral("<empty>");
    return QDir(base).relativeFilePath(handle.displayPath());
}

} // namespace

class ArtworkLocationsTest : public QObject {
    Q_OBJECT

private slots:
    void locatesEveryFile_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("system"); // image file, image folder, logo file
        QTest::addColumn<QStringList>("working"); // image backup, logo backup, image staging, logo staging
        // Codes 105 and 106 share one set of paths: a JPEG desktop and a TIFF logo.
        const QStringList tiger = {jpeg, QStringLiteral("System/Library/CoreServices"), tiff};
        const QStringList tigerWork = {work + "DefaultDesktop__Apple/DefaultDesktop.jpg",
                                       work + "DefaultLogo__Apple/applelogo.tif",
                                       work + "DefaultDesktop__Temp/DefaultDesktop.jpg",
                                       work + "DefaultLogo__Temp/applelogo.tif"};
        QTest::newRow("105") << 105 << tiger << tigerWork;
        QTest::newRow("106") << 106 << tiger << tigerWork;
        QTest::newRow("107") << 107
                             << QStringList{texture,
                                            QStringLiteral("System/Library/Frameworks/AppKit.framework/Versions/C/Resources"),
                                            linen}
                             << QStringList{work + "DefaultDesktop__Apple/NSTexturedFullScreenBackgroundColor.png",
                                            work + "DefaultLogo__Apple/appleLinen.png",
                                            work + "DefaultDesktop__Temp/NSTexturedFullScreenBackgroundColor.png",
                                            work + "DefaultLogo__Temp/appleLinen.png"};
        // Codes 1074 and 1080 share these paths: the desktop image is the art file, and the logo
        // is the same linen picture that 107 uses.
        const QStringList artSystem = {art, QStringLiteral("System/Library/PrivateFrameworks/CoreUI.framework/Resources"),
                                       linen};
        const QStringList artWork = {work + "DefaultDesktop__Apple/SArtFile.bin",
                                     work + "DefaultLogo__Apple/appleLinen.png",
                                     work + "DefaultDesktop__Temp/SArtFile.bin",
                                     work + "DefaultLogo__Temp/appleLinen.png"};
        QTest::newRow("1074") << 1074 << artSystem << artWork;
        QTest::newRow("1080") << 1080 << artSystem << artWork;
    }
    void locatesEveryFile()
    {
        QFETCH(int, code);
        QFETCH(QStringList, system);
        QFETCH(QStringList, working);
        QTemporaryDir dir;
        // Only the parent folders are made, never the files, so each location is expected to
        // resolve as soon as its folder exists.
        for (const QString& path : system + working)
            QDir().mkpath(dir.path() + u'/' + QFileInfo(path).path());
        // The same directory is given for both paths, so system and working locations are both
        // measured from it.
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const ArtworkLocations at(test.system, code);
        QCOMPARE(relative(dir.path(), at.imageFile()), system[0]);
        QCOMPARE(relative(dir.path(), at.imageFolder()), system[1]);
        QCOMPARE(relative(dir.path(), at.logoFile()), system[2]);
        QCOMPARE(relative(dir.path(), at.imageBackup()), working[0]);
        QCOMPARE(relative(dir.path(), at.logoBackup()), working[1]);
        QCOMPARE(relative(dir.path(), at.imageStaging()), working[2]);
        QCOMPARE(relative(dir.path(), at.logoStaging()), working[3]);
        // Nothing makes a Preferences folder here, so the old-preferences location is expected to
        // be empty.
        QCOMPARE(relative(dir.path(), at.oldPrefsFolder()), QStringLiteral("<empty>"));
    }

    void artFileRowsNameTheirEntries()
    {
        // Each art-file code names two entries and previews the second one.
        QCOMPARE(artworkRow(1074)->artEntries, (QStringList{"267-1.png", "267-2.png"}));
        QCOMPARE(artworkRow(1074)->previewEntry, QStringLiteral("267-2.png"));
        QCOMPARE(artworkRow(1080)->artEntries, (QStringList{"272-1.png", "272-2.png"}));
        QCOMPARE(artworkRow(1080)->previewEntry, QStringLiteral("272-2.png"));
        for (int code : {105, 106, 107})
            QVERIFY(artworkRow(code)->artEntries.isEmpty());
        // 0 and 108 are outside the table, so the lookup gives nothing.
        QVERIFY(!artworkRow(0));
        QVERIFY(!artworkRow(108));
    }

    void stagingPlacesAndTheToolOnArtFileSystems()
    {
        QTemporaryDir dir;
        // Only the unpacked-entries folder is made; the repacked file and the preview source are
        // expected as paths to files that do not exist yet.
        QDir().mkpath(dir.path() + QStringLiteral("/Library/com.dravik.sceneva/DefaultDesktop__Temp/files"));
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const ArtworkLocations at(test.system, 1080);
        QCOMPARE(relative(dir.path(), at.unpackedEntries()), work + "DefaultDesktop__Temp/files");
        QCOMPARE(relative(dir.path(), at.repackedArtFile()), work + "DefaultDesktop__Temp/SArtFile_.bin");
        // The preview source is 1080's preview entry, 272-2.png, inside the unpacked folder.
        QCOMPARE(relative(dir.path(), at.previewSource()), work + "DefaultDesktop__Temp/files/272-2.png");
        // The tool comes from the program's bundle directory, compiled in as SCENEVA_BUNDLE_DIR,
        // not from the volume.
        QCOMPARE(at.artFileTool().displayPath(), QStringLiteral(SCENEVA_BUNDLE_DIR "/Contents/Resources/BalloonHelp"));
    }

    void aMissingFolderOnTheWayIsEmptyOrMissing()
    {
        QTemporaryDir dir;
        // The home points at a folder that does not exist, and nothing is made under the volume.
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path() + QStringLiteral("/no-home")));
        const ArtworkLocations at(test.system, 106);
        // System exists as a name but not as a folder: the first missing level gives an empty
        // handle, and walking on below it is using a missing object.
        QVERIFY_THROWS_EXCEPTION(MissingObject, at.imageFile());
        // The missing home is itself the first missing level, so its Library lookup gives an empty
        // handle and does not throw.
        QVERIFY(test.system.libraryFolder().isEmpty());
        // The working folder lies below that empty Library handle, so asking for it throws.
        QVERIFY_THROWS_EXCEPTION(MissingObject, at.workingFolder());
        // An unknown code throws at construction, before any location is asked for.
        QVERIFY_THROWS_EXCEPTION(MissingObject, ArtworkLocations(test.system, 108));
    }

    void aHomeGetsItsLibraryFolder()
    {
        QTemporaryDir dir;
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        const ArtworkLocations at(test.system, 1080);
        // After the working folder is asked for, Library exists in the home but the program's own
        // folder does not: only Library is created.
        QVERIFY(!at.workingFolder().isEmpty());
        QVERIFY(QFileInfo(dir.path() + QStringLiteral("/Library")).isDir());
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/Library/com.dravik.sceneva")));
        // The Preferences folder is not made: its absence means no earlier version ran here.
        QVERIFY(at.oldPrefsFolder().isEmpty());
    }
};

// Runs without a GUI application, since none of these tests draws anything.
QTEST_GUILESS_MAIN(ArtworkLocationsTest)
#include "ArtworkLocationsTest.moc"
