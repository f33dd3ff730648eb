// The demo-volume maker is the fixture behind most other tests, so what it writes is checked here
// directly: the files each release keeps its artwork in, their formats, and the art file.

#include "DemoVolume.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {
const QString kSystemVersion = QStringLiteral("System/Library/CoreServices/SystemVersion.plist");
const QString kDesktopPicture = QStringLiteral("System/Library/CoreServices/DefaultDesktop.jpg");
const QString kClassicLogo = QStringLiteral(
    "System/Library/CoreServices/SecurityAgentPlugins/loginwindow.bundle/Contents/Resources/applelogo.tif");
const QString kLinenTexture = QStringLiteral(
    "System/Library/Frameworks/AppKit.framework/Versions/C/Resources/NSTexturedFullScreenBackgroundColor.png");
const QString kLoginUiLogo = QStringLiteral(
    "System/Library/PrivateFrameworks/LoginUIKit.framework/Versions/A/Frameworks/LoginUICore.framework/"
    "Versions/A/Resources/appleLinen.png");
const QString kArtFile = QStringLiteral("System/Library/PrivateFrameworks/CoreUI.framework/Resources/SArtFile.bin");

// Returns the text of the string element that follows the given key, or an empty string if the
// file can't be opened or no match is found. Start elements are walked in document order, nested
// ones included. Each key element resets wanted to whether its text equals the key, so only the
// nearest preceding key decides. For example, <key>ProductVersion</key><string>10.5.8</string>
// gives "10.5.8". The first match anywhere in the file wins.
QString plistString(const QString& path, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    bool wanted = false;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("key"))
            wanted = xml.readElementText() == key;
        else if (xml.name() == QLatin1String("string") && wanted)
            return xml.readElementText();
    }
    return {};
}

// Decodes only when the reader reports the expected format for the file, so an image saved with
// the wrong encoding becomes a null image. The caller's size or null checks then fail on it.
QImage readImage(const QString& path, const QByteArray& format)
{
    QImageReader reader(path);
    if (reader.format() != format)
        return {};
    return reader.read();
}

// Runs the demo-volume tool and returns its exit code. It returns -1 if the tool doesn't finish
// within 60 seconds or doesn't exit normally, so a crash can't be mistaken for the 0, 1 or 2 the
// tests expect. Standard error is read only after a normal exit.
int runTool(const QStringList& arguments, QString* error = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral(SCENEVA_DEMO_VOLUME_TOOL), arguments);
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    if (error)
        *error = QString::fromLocal8Bit(tool.readAllStandardError());
    return tool.exitCode();
}
}

class DemoVolumeTest : public QObject {
    Q_OBJECT

private slots:
    void writesEachRelease_data();
    void writesEachRelease();
    void artFileHoldsTheLoginImage_data();
    void artFileHoldsTheLoginImage();
    void refusesUnknownVersions();
    void failsClearlyWithoutArtFileTool();
    void rerunningReplacesFiles();
};

// Each row pairs a requested version with the ProductVersion the plist must hold and whether the
// LoginUIKit images and the art file must exist. "10.7" must give 10.7.2, while "10.7.3" and
// "10.7.4" give themselves. The art file is expected only from 10.7.4 on.
void DemoVolumeTest::writesEachRelease_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("productVersion");
    QTest::addColumn<bool>("loginUiKit");
    QTest::addColumn<bool>("artFile");
    QTest::newRow("10.5") << "10.5" << "10.5.8" << false << false;
    QTest::newRow("10.6") << "10.6" << "10.6.8" << false << false;
    QTest::newRow("10.7") << "10.7" << "10.7.2" << true << false;
    QTest::newRow("10.7.3") << "10.7.3" << "10.7.3" << true << false;
    QTest::newRow("10.7.4") << "10.7.4" << "10.7.4" << true << true;
    QTest::newRow("10.8") << "10.8" << "10.8.2" << true << true;
}

void DemoVolumeTest::writesEachRelease()
{
    QFETCH(QString, version);
    QFETCH(QString, productVersion);
    QFETCH(bool, loginUiKit);
    QFETCH(bool, artFile);

    DemoVolume volume(version);
    QVERIFY(volume.isValid());
    QCOMPARE(plistString(volume.systemPath(kSystemVersion), QStringLiteral("ProductVersion")), productVersion);
    QCOMPARE(plistString(volume.systemPath(kSystemVersion), QStringLiteral("ProductName")),
             QStringLiteral("Mac OS X"));

    // A missing or wrongly encoded picture gives a null image of size 0x0, so this one comparison
    // covers existence, format and dimensions.
    QCOMPARE(readImage(volume.systemPath(kDesktopPicture), "jpeg").size(), QSize(1440, 900));
    const QImage classicLogo = readImage(volume.systemPath(kClassicLogo), "tiff");
    QVERIFY(!classicLogo.isNull());
    QVERIFY(classicLogo.hasAlphaChannel());
    // Requiring the top-left pixel to be fully transparent shows the alpha channel is used, not
    // merely declared.
    QCOMPARE(qAlpha(classicLogo.pixel(0, 0)), 0);

    // Comparing existence against the flag fails both when a file is missing and when it is
    // written for a release that shouldn't have it.
    QCOMPARE(QFile::exists(volume.systemPath(kLinenTexture)), loginUiKit);
    QCOMPARE(QFile::exists(volume.systemPath(kLoginUiLogo)), loginUiKit);
    if (loginUiKit) {
        QVERIFY(!readImage(volume.systemPath(kLinenTexture), "png").isNull());
        const QImage logo = readImage(volume.systemPath(kLoginUiLogo), "png");
        QVERIFY(logo.hasAlphaChannel());
        // Both dimensions must stay under 90 pixels.
        QVERIFY(logo.width() < 90 && logo.height() < 90);
    }
    QCOMPARE(QFile::exists(volume.systemPath(kArtFile)), artFile);
}

void DemoVolumeTest::artFileHoldsTheLoginImage_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("entry");
    QTest::newRow("10.7.4") << "10.7.4" << 267;
    QTest::newRow("10.8") << "10.8" << 272;
}

void DemoVolumeTest::artFileHoldsTheLoginImage()
{
    QFETCH(QString, version);
    QFETCH(int, entry);

    // The art file is unpacked by the balloonhelp tool into a temporary directory, so the test
    // reads the entries as that tool sees them.
    DemoVolume volume(version);
    QVERIFY(volume.isValid());
    QTemporaryDir entries;
    QVERIFY(entries.isValid());
    QProcess unpack;
    unpack.start(QStringLiteral(SCENEVA_BALLOONHELP),
                 {QStringLiteral("-d"), volume.systemPath(kArtFile), entries.path()});
    QVERIFY(unpack.waitForFinished(60000));
    QCOMPARE(unpack.exitCode(), 0);

    for (int variant = 1; variant <= 2; ++variant) {
        // Files are named entry-variant.png, so for 10.8 the two files are 272-1.png and
        // 272-2.png.
        const QString name = entries.path() + QStringLiteral("/%1-%2.png").arg(entry).arg(variant);
        QCOMPARE(QImage(name).size(), QSize(1440, 900));
    }
    // The remaining checks fail if the art file holds only the login image: a strings plist,
    // another image entry, a data entry that must not load as an image, and at least 30 files in
    // all.
    QVERIFY(QFile::exists(entries.path() + QStringLiteral("/strings.plist")));
    QVERIFY(QImage(entries.path() + QStringLiteral("/12-1.png")).width() > 0);
    QVERIFY(QImage(entries.path() + QStringLiteral("/data-7.bin")).isNull());
    QVERIFY(QDir(entries.path()).entryList(QDir::Files).size() >= 30);
}

void DemoVolumeTest::refusesUnknownVersions()
{
    QTemporaryDir dir;
    // Each of these must give exit code 2: one version below the supported range, one above, a
    // later major version and a non-number.
    for (const QString& version : {QStringLiteral("10.4"), QStringLiteral("10.9"), QStringLiteral("11.0"),
                                   QStringLiteral("ten")})
        QCOMPARE(runTool({QStringLiteral("--system"), version, dir.path() + QStringLiteral("/v")}), 2);
}

void DemoVolumeTest::failsClearlyWithoutArtFileTool()
{
    QTemporaryDir dir;
    QString error;
    QCOMPARE(runTool({QStringLiteral("--system"), QStringLiteral("10.8"), QStringLiteral("--balloonhelp"),
                      dir.path() + QStringLiteral("/missing"), dir.path() + QStringLiteral("/v")},
                     &error),
             1);
    // After trimming, the error must be exactly one non-empty line. Counting newlines rejects
    // multi-line output, and the next check rejects silence.
    QCOMPARE(error.trimmed().count(u'\n'), 0);
    QVERIFY(!error.trimmed().isEmpty());
}

void DemoVolumeTest::rerunningReplacesFiles()
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/v");
    // Writing 10.5 over a 10.6 volume at the same root must succeed and leave the 10.5 plist. A
    // second run that failed or kept the old files would fail here.
    QCOMPARE(runTool({QStringLiteral("--system"), QStringLiteral("10.6"), root}), 0);
    QCOMPARE(runTool({QStringLiteral("--system"), QStringLiteral("10.5"), root}), 0);
    QCOMPARE(plistString(root + u'/' + kSystemVersion, QStringLiteral("ProductVersion")), QStringLiteral("10.5.8"));
}

QTEST_GUILESS_MAIN(DemoVolumeTest)
#include "DemoVolumeTest.moc"
