/*
 * Tests ScreenFitting. band picks the part of a picture that has the screen's aspect; fit writes
 * that part, scaled to the screen, into the working folder and reports a Result; fitted returns
 * the scaled image directly. For 10.7 the output is one PNG; for 10.7.4 and 10.8 it is two
 * identical JPEG entries under files. init builds a fresh TestPlatform with a 1440x900 screen
 * before each test function, while the temporary root and home folders are members and last for
 * the whole run. Striped pictures let every output row tell which part of the source it came from,
 * and the failure tests check that nothing is written.
 */
#include "app/ArtworkLocations.h"
#include "app/SystemCode.h"
#include "artwork/ScreenFitting.h"
#include "platform/MissingObject.h"
#include "platform/WorkStages.h"
#include "support/AwaitTask.h"
#include "support/TestFiles.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Result = ScreenFitting::Result;

namespace {

// 1440x900 has the aspect 1.6 that every band below is cut to.
constexpr QSize kScreen(1440, 900);
const QRgb kAbove = qRgb(255, 0, 0);
const QRgb kBandTop = qRgb(255, 255, 0);
const QRgb kBandBottom = qRgb(0, 160, 0);
const QRgb kBelow = qRgb(0, 0, 255);
// Rows where the band reaches past the picture, as in the letter-box case, must come out black.
const QRgb kStrip = qRgb(0, 0, 0);

// Rows above the band red, its upper half yellow, its lower half green, the rows below blue,
// so every row of the result tells where it came from.
QImage striped(QSize size, QRect band)
{
    // Later fills paint over earlier ones, and fills that run past the image are clipped. For
    // example, with a 3000x1000 picture and band y=-437, height 1875, the middle is row 500, so
    // rows 0 to 499 become yellow and the rest green.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), kAbove);
    const int middle = band.y() + band.height() / 2;
    painter.fillRect(0, band.y(), size.width(), middle - band.y(), kBandTop);
    painter.fillRect(0, middle, size.width(), band.y() + band.height() - middle, kBandBottom);
    painter.fillRect(0, band.y() + band.height(), size.width(), size.height(), kBelow);
    return image;
}

// The largest per-channel difference, which the tests compare with a small tolerance.
int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

class ScreenFittingTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, so every test gets its own platform over the same two
    // folders.
    void init()
    {
        QVERIFY(m_root.isValid() && m_home.isValid());
        HostOptions options = TestPlatform::optionsFor(m_root.path(), m_home.path());
        options.screen = kScreen;
        m_platform = std::make_unique<TestPlatform>(options);
        // The fitting needs files to exist below the temp folder; tests that remove it rely on
        // this running again for the next test.
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("Library/com.dravik.sceneva/DefaultDesktop__Temp/files"))));
    }
    // Drops only the platform; the folders stay, so anything one test leaves in home is seen by
    // the next.
    void cleanup() { m_platform.reset(); }

    // Band height is width/1.6, centred vertically. For 1000x2000: 625 rows from (2000-625)/2 =
    // 687.5, truncated to 687. For 3000x1000: 1875 rows from -437.5, so the band reaches 437 rows
    // above and below the picture.
    void bandFollowsTheScreen_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("band");
        QTest::newRow("2880x1800 whole") << QSize(2880, 1800) << QRect(0, 0, 2880, 1800);
        QTest::newRow("1000x2000 middle") << QSize(1000, 2000) << QRect(0, 687, 1000, 625);
        QTest::newRow("3000x1000 letter-box") << QSize(3000, 1000) << QRect(0, -437, 3000, 1875);
        QTest::newRow("2000x2000 square") << QSize(2000, 2000) << QRect(0, 375, 2000, 1250);
    }
    void bandFollowsTheScreen()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, band);
        QCOMPARE(ScreenFitting::band(picture, kScreen), band);
    }

    // Checked on the written texture's pixels, away from the edges where the filter blends.
    void writesTheBandScaledToTheScreen_data() { bandFollowsTheScreen_data(); }
    void writesTheBandScaledToTheScreen()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, band);
        const QString source = m_home.filePath(QStringLiteral("chosen.png"));
        QVERIFY(striped(picture, band).save(source));
        const ArtworkLocations at(m_platform->system, SystemCode::Lion);
        QCOMPARE(awaitValue(ScreenFitting::fit(at, handle(source))), std::optional(Result::Written));
        const QImage written(m_home.filePath(
            QStringLiteral("Library/com.dravik.sceneva/DefaultDesktop__Temp/NSTexturedFullScreenBackgroundColor.png")));
        QCOMPARE(written.size(), kScreen);
        QCOMPARE(qAlpha(written.pixel(0, 0)), 255);
        // Worked for the letter-box row: scale = 900/1875 = 0.48, the picture's top lands at
        // 437*0.48 = 209.76, rounded to 210, its bottom at 1437*0.48, rounded to 690, and the
        // middle at 937*0.48, rounded to 450. In the other rows the picture covers the whole
        // screen.
        const double scale = double(kScreen.height()) / band.height();
        const int pictureTop = int(std::lround(-band.y() * scale));
        const int pictureBottom = int(std::lround((picture.height() - band.y()) * scale));
        const int middle = int(std::lround((band.height() / 2) * scale));
        for (int y = 0; y < kScreen.height(); ++y) {
            const QList<int> edges = {pictureTop, pictureBottom, middle};
            // Rows within 3 of an edge are skipped, because there the scaling filter blends the
            // two colours.
            if (std::any_of(edges.begin(), edges.end(), [y](int edge) { return std::abs(y - edge) <= 3; }))
                continue;
            QRgb expected = y < middle ? kBandTop : kBandBottom;
            if (y < pictureTop || y >= pictureBottom)
                expected = kStrip;
            // Samples the left, middle and right of each row, allowing 4 per channel for scaling
            // and rounding.
            for (int x : {2, kScreen.width() / 2, kScreen.width() - 3})
                QVERIFY2(difference(written.pixel(x, y), expected) <= 4,
                         qPrintable(QStringLiteral("row %1 column %2: %3").arg(y).arg(x).arg(QColor(written.pixel(x, y)).name())));
        }
    }

    // Both entries hold the same JPEG, written with a pause between them.
    void artFileEntriesAreIdentical_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("10.7.4") << int(SystemCode::Lion74) << QStringList{"267-1.png", "267-2.png"};
        QTest::newRow("10.8") << int(SystemCode::MountainLion) << QStringList{"272-1.png", "272-2.png"};
    }
    void artFileEntriesAreIdentical()
    {
        QFETCH(int, code);
        QFETCH(QStringList, entries);
        const QString source = m_home.filePath(QStringLiteral("chosen.jpg"));
        // The source is a JPEG, and each written entry must itself start with the JPEG
        // start-of-image bytes.
        QVERIFY(striped({2000, 2000}, QRect(0, 375, 2000, 1250)).save(source, "jpeg"));
        const ArtworkLocations at(m_platform->system, code);
        QCOMPARE(awaitValue(ScreenFitting::fit(at, handle(source))), std::optional(Result::Written));
        const QString files = m_home.filePath(QStringLiteral("Library/com.dravik.sceneva/DefaultDesktop__Temp/files/"));
        const QByteArray first = bytesOf(files + entries.at(0));
        QVERIFY(first.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(bytesOf(files + entries.at(1)), first);
        QCOMPARE(QImage::fromData(first).size(), kScreen);
        // Exactly one pause, of 200, is recorded by the test scheduler between the two entries.
        QCOMPARE(m_platform->scheduler.pauses(), QList<int>{200});
    }

    void missingTargetFolderWritesNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("10.7") << int(SystemCode::Lion);
        QTest::newRow("10.7.4") << int(SystemCode::Lion74);
    }
    void missingTargetFolderWritesNothing()
    {
        QFETCH(int, code);
        const QString source = m_home.filePath(QStringLiteral("chosen.png"));
        QVERIFY(striped({300, 200}, QRect(0, 0, 300, 200)).save(source));
        const QString folder = m_home.filePath(QStringLiteral("Library/com.dravik.sceneva/DefaultDesktop__Temp"));
        // For 10.7 the whole temp folder goes; for 10.7.4 only its files subfolder, which is the
        // target there.
        QVERIFY(QDir(folder + (code == SystemCode::Lion ? QString() : QStringLiteral("/files"))).removeRecursively());
        const ArtworkLocations at(m_platform->system, code);
        QCOMPARE(awaitValue(ScreenFitting::fit(at, handle(source))), std::optional(Result::NoTargetFolder));
        QDir working(m_home.filePath(QStringLiteral("Library/com.dravik.sceneva")));
        // After NoTargetFolder, neither output may have been created, and the missing folder must
        // not have been made.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/NSTexturedFullScreenBackgroundColor.png")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/files")));
    }

    // A file that cannot be written is reported as such, not taken for a missing picture.
    void aFileThatCannotBeWrittenIsReported_data() { missingTargetFolderWritesNothing_data(); }
    void aFileThatCannotBeWrittenIsReported()
    {
        QFETCH(int, code);
        const QString source = m_home.filePath(QStringLiteral("chosen.png"));
        QVERIFY(striped({300, 200}, QRect(0, 0, 300, 200)).save(source));
        const QString folder = m_home.filePath(QStringLiteral("Library/com.dravik.sceneva/DefaultDesktop__Temp"));
        // The target for 10.7 is the PNG; for 10.7.4 it is the first entry, 267-1.png.
        const QString target = folder + (code == SystemCode::Lion ? QStringLiteral("/NSTexturedFullScreenBackgroundColor.png")
                                                                  : QStringLiteral("/files/267-1.png"));
        // A folder that is not empty under the target's name: no file can replace it.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/in the way")));
        const ArtworkLocations at(m_platform->system, code);
        const std::optional<Result> result = awaitValue(ScreenFitting::fit(at, handle(source)));
        // Whether the folder still blocked the target is recorded before it is removed.
        const bool blocked = QFileInfo(target).isDir();
        // The home folder is shared by the test functions.
        QVERIFY(QDir(target).removeRecursively());
        // The checks come after the removal, because a failing QCOMPARE returns at once and would
        // leave the folder in the shared home.
        QCOMPARE(result, std::optional(Result::NotWritten));
        QVERIFY(blocked);
    }

    // A chosen file that has gone is not replaced by an empty black login image.
    void pictureThatHasGoneWritesNothing()
    {
        const ArtworkLocations at(m_platform->system, SystemCode::MountainLion);
        const QString gone = m_home.filePath(QStringLiteral("gone.jpg"));
        // Both a path to nothing and an empty FileHandle give PictureGone.
        QCOMPARE(awaitValue(ScreenFitting::fit(at, handle(gone))), std::optional(Result::PictureGone));
        QCOMPARE(awaitValue(ScreenFitting::fit(at, FileHandle())), std::optional(Result::PictureGone));
        QVERIFY(QDir(m_home.filePath(QStringLiteral("Library/com.dravik.sceneva/DefaultDesktop__Temp/files"))).isEmpty());
    }

    void unreadablePictureIsMissingObject()
    {
        const QString source = m_home.filePath(QStringLiteral("broken.jpg"));
        QVERIFY(writeFile(source, "not a picture"));
        const ArtworkLocations at(m_platform->system, SystemCode::MountainLion);
        // The fit is awaited inside a coroutine lambda handed to awaitTask, so the MissingObject
        // thrown during the fit reaches this check.
        QVERIFY_THROWS_EXCEPTION(MissingObject, awaitTask([](ArtworkLocations at, FileHandle file) -> QCoro::Task<> {
                                     co_await ScreenFitting::fit(at, file);
                                 }(at, handle(source))));
        QVERIFY(QDir(m_home.filePath(QStringLiteral("Library/com.dravik.sceneva/DefaultDesktop__Temp/files"))).isEmpty());
    }

    // The fitting scales with several threads once the picture is decoded; a picture whose last
    // rows fail to decode must still be refused every time, never fitted with those rows taken
    // from whatever was in memory. Picture sizes near the screen's, so that the fitting decodes
    // it whole before scaling.
    void aPngThatFailsInItsRowsIsNeverFitted_data()
    {
        QTest::addColumn<PngFault>("fault");
        QTest::addColumn<QSize>("size");
        QTest::newRow("bad checksum, screen size") << PngFault::BadChecksum << kScreen;
        QTest::newRow("bad checksum, larger") << PngFault::BadChecksum << QSize(2160, 1350);
        QTest::newRow("cut in its image data") << PngFault::CutInImageData << QSize(1600, 1000);
    }
    void aPngThatFailsInItsRowsIsNeverFitted()
    {
        QFETCH(PngFault, fault);
        QFETCH(QSize, size);
        // libvips reads VIPS_CONCURRENCY for its thread count; it is set here and not restored, so
        // later test functions run with it too.
        qputenv("VIPS_CONCURRENCY", "8");
        const QString source = m_home.filePath(QStringLiteral("broken.png"));
        QVERIFY(writeFile(source, brokenPng(noisePicture(size), fault)));
        int fitted = 0;
        // Twenty attempts, because a fit that took rows from leftover memory might succeed only on
        // some runs.
        for (int attempt = 0; attempt < 20; ++attempt)
            fitted += !ScreenFitting::fitted(handle(source), kScreen).isNull();
        QCOMPARE(fitted, 0);
        // The same picture whole is fitted, so the refusals above were the damage's.
        QVERIFY(writeFile(source, encodedImage(noisePicture(size), "PNG")));
        QVERIFY(!ScreenFitting::fitted(handle(source), kScreen).isNull());
    }

    // A big photo's fitting takes a good part of a second, and the window goes on meanwhile: the
    // event loop turns while the fitting stage runs.
    void theEventLoopTurnsWhileAPictureIsFitted()
    {
        const QString source = m_home.filePath(QStringLiteral("big.jpg"));
        QVERIFY(writeFile(source, encodedImage(noisePicture(QSize(4000, 2500)), "JPEG")));
        // The zero-interval timer fires on each turn of the event loop and counts only the turns
        // made while the fitting stage is open.
        int turns = 0;
        bool fitting = false;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { turns += fitting; });
        ticker.start(0);
        // The hook opens the flag on the Fitting stage's Begin edge and closes it on its other
        // edge.
        WorkStages::setHook([&](std::string_view stage, WorkStages::Edge edge) {
            if (stage == WorkStages::Fitting)
                fitting = edge == WorkStages::Edge::Begin;
        });
        const ArtworkLocations at(m_platform->system, SystemCode::MountainLion);
        const auto result = awaitValue(ScreenFitting::fit(at, handle(source)));
        // The hook is cleared before the checks, so that a failure does not leave it set for later
        // tests.
        WorkStages::setHook({});
        QCOMPARE(result, std::optional(Result::Written));
        QVERIFY2(turns > 3, qPrintable(QString::number(turns)));
    }

    // A band of at least twice the screen is decoded reduced; the result must look the same as
    // a full decode scaled smoothly.
    void reducedDecodeLooksLikeFullDecode()
    {
        // A gradient with a 60-pixel checkerboard in blue. At 4000x2500 (aspect 1.6) the band is
        // the whole photo, and 2500 rows is at least twice 900, so the reduced decode is used.
        QImage photo(4000, 2500, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 255 / 4000, y * 255 / 2500, ((x / 60 + y / 60) % 2) * 180));
        const QString source = m_home.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(photo.save(source, "jpeg", 95));
        const QImage fitted = ScreenFitting::fitted(handle(source), kScreen);
        const QRect band = ScreenFitting::band(photo.size(), kScreen);
        // The reference is Qt's full decode, cut to the band and scaled smoothly to the screen.
        const QImage reference = QImage(source).copy(band).scaled(kScreen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double sum = 0;
        // Every third pixel in each direction, 480x300 samples; their mean difference must stay
        // below 6.
        for (int y = 0; y < kScreen.height(); y += 3)
            for (int x = 0; x < kScreen.width(); x += 3)
                sum += difference(fitted.pixel(x, y), reference.pixel(x, y));
        const double mean = sum / ((kScreen.height() / 3) * (kScreen.width() / 3));
        QVERIFY2(mean < 6.0, qPrintable(QString::number(mean)));
    }

private:
    // Wraps a path as a FileHandle; a path that does not exist still gives a handle, which fit
    // reports as PictureGone.
    FileHandle handle(const QString& path) { return FileHandle(std::filesystem::path(path.toStdString())); }

    QTemporaryDir m_root;
    QTemporaryDir m_home;
    std::unique_ptr<TestPlatform> m_platform;
};

QTEST_MAIN(ScreenFittingTest)
#include "ScreenFittingTest.moc"
