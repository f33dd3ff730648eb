/*
 * Tests how VersionGate sorts a host into a supported code or a refusal, using FixedVersionSystem
 * to stand in for the host's version query. Each table row builds a temporary volume with or
 * without the default desktop picture and the AppKit texture. It then compares classify's code,
 * with 0 for a refusal, and what defaultPicturePresent reports. Further tests count the version
 * queries one classify makes, check a root with no System folder, pin both failure texts word for
 * word, and check that a startup failure shows its message and then asks once to quit.
 */
#include "TestFiles.h"
#include "TestPlatform.h"
#include "app/ArtworkLocations.h"
#include "app/StartupFailure.h"
#include "app/VersionGate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the version query with a fixed raw number (or a failure) and counts the queries.
class FixedVersionSystem : public HostSystem {
public:
    FixedVersionSystem(HostOptions options, std::optional<qint32> version)
        : HostSystem(std::move(options)), m_version(version)
    {
    }
    std::optional<qint32> systemVersion() override
    {
        // Every call is counted so a test can check how many times classify asked for the version.
        ++queries;
        return m_version;
    }
    int queries = 0;

private:
    std::optional<qint32> m_version;
};

} // namespace

class VersionGateTest : public QObject {
    Q_OBJECT

private slots:
    void classifies_data()
    {
        QTest::addColumn<int>("version"); // -1: the query fails
        QTest::addColumn<bool>("defaultPicture");
        QTest::addColumn<bool>("texture");
        QTest::addColumn<int>("code"); // 0: refused
        // The rows trace the bounds: 0x1050 with the picture gives 105, but 105 is refused without
        // it; 0x1073 needs the texture for 107; from 0x1074 to 0x107F no file is needed; 0x1090 is
        // refused even with both files.
        QTest::newRow("0x104F, 10.4") << 0x104F << true << false << 0;
        QTest::newRow("0x1050") << 0x1050 << true << false << 105;
        QTest::newRow("0x1050 without picture") << 0x1050 << false << false << 0;
        QTest::newRow("0x105F") << 0x105F << true << false << 105;
        QTest::newRow("0x1060") << 0x1060 << true << false << 106;
        QTest::newRow("0x1068 without picture") << 0x1068 << false << true << 0;
        QTest::newRow("0x1070 with texture") << 0x1070 << false << true << 107;
        QTest::newRow("0x1073 with texture") << 0x1073 << true << true << 107;
        QTest::newRow("0x1073 without texture") << 0x1073 << true << false << 0;
        QTest::newRow("0x1074 with texture") << 0x1074 << true << true << 1074;
        QTest::newRow("0x1074 with no files") << 0x1074 << false << false << 1074;
        QTest::newRow("0x107F") << 0x107F << false << false << 1074;
        QTest::newRow("0x1080") << 0x1080 << false << false << 1080;
        QTest::newRow("0x108F") << 0x108F << true << true << 1080;
        QTest::newRow("0x1090, 10.9") << 0x1090 << true << true << 0;
        // The -1 becomes std::nullopt below, so a failed query is refused whatever files exist.
        QTest::newRow("failed query, both files") << -1 << true << true << 0;
    }
    void classifies()
    {
        QFETCH(int, version);
        QFETCH(bool, defaultPicture);
        QFETCH(bool, texture);
        QFETCH(int, code);
        QTemporaryDir dir;
        // The trailing slash lets the relative paths below be appended directly.
        const QString system = dir.path() + QStringLiteral("/System/Library/");
        QDir().mkpath(system);
        if (defaultPicture)
            QVERIFY(writeFile(system + QStringLiteral("CoreServices/DefaultDesktop.jpg"), {}));
        if (texture)
            QVERIFY(writeFile(system + QStringLiteral("Frameworks/AppKit.framework/Versions/C/Resources/"
                                          "NSTexturedFullScreenBackgroundColor.png"), {}));
        // The temporary folder serves as both the volume root and the home.
        FixedVersionSystem host(TestPlatform::optionsFor(dir.path(), dir.path()),
                                version < 0 ? std::nullopt : std::optional<qint32>(version));
        // value_or(0) maps an empty result to the table's 0 for a refusal.
        QCOMPARE(VersionGate::classify(host).value_or(0), code);
        QCOMPARE(VersionGate::defaultPicturePresent(host), defaultPicture);
    }

    void asksForTheVersionInEachTest()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.path() + QStringLiteral("/System/Library/CoreServices/DefaultDesktop.jpg"), {}));
        // Only the picture exists, so the texture check for 10.7.3 finds no file and 10.6 fails
        // the version test, leaving 105.
        FixedVersionSystem host(TestPlatform::optionsFor(dir.path(), dir.path()), 0x1050);
        QCOMPARE(VersionGate::classify(host).value_or(0), 105);
        // 10.8 and 10.7.4 ask without a file; the texture test stops at the missing file.
        QCOMPARE(host.queries, 4);
    }

    void aVolumeWithoutSystemFolderHasNoDefaultPicture()
    {
        QTemporaryDir dir;
        // The root points at a folder that does not exist while the home does, so no
        // System/Library file can be found there.
        FixedVersionSystem host(TestPlatform::optionsFor(dir.path() + QStringLiteral("/absent"), dir.path()),
                                0x1060);
        QVERIFY(!VersionGate::defaultPicturePresent(host));
        // Without the picture, even a 0x1060 version gives an empty optional.
        QVERIFY(!VersionGate::classify(host));
    }

    void messagesWordForWord()
    {
        QCOMPARE(startupFailureText(VersionGate::refusalProblem()),
                 QStringLiteral("A problem has occurred.\n\nSystem Requirement is Mac OS X 10.5.x or 10.6.x "
                                "or 10.7.x or 10.8.\n\nEither you are not running Mac OS X 10.5.x - 10.8.x or\n"
                                "the default image is missing.\n\nSceneva must quit now!"));
        QCOMPARE(startupFailureText(VersionGate::missingDefaultPictureProblem()),
                 QStringLiteral("System Requirement is Mac OS X 10.5.x or later.\n\n\nEither you are not "
                                "running Mac OS X 10.5.x or the default image has been removed.\n\n"
                                "Sceneva must quit now!"));
    }

    void showsTheFailureThenQuits()
    {
        QTemporaryDir dir;
        TestPlatform test(TestPlatform::optionsFor(dir.path(), dir.path()));
        bool done = false;
        auto task = showStartupFailure(problemText(QStringLiteral("#104")));
        // The lambda runs once the task completes; QTRY_VERIFY keeps the event loop turning until
        // then.
        QCoro::connect(std::move(task), this, [&] { done = true; });
        QTRY_VERIFY(done);
        // The recording platform's dialogs capture the shown text and quit requests instead of
        // showing anything.
        QCOMPARE(test.dialogs.messages,
                 QStringList{QStringLiteral("A problem has occurred. #104\n\nSceneva must quit now!")});
        QCOMPARE(test.dialogs.quitRequests, 1);
    }
};

QTEST_MAIN(VersionGateTest)
#include "VersionGateTest.moc"
