/*
 * Tests how pictures are written and read: savePng and saveJpeg write through a FileHandle, and
 * openPicture reads by content, either whole or through a DrawPlan that maps the full size to a
 * ScaledDraw of a source rectangle at a drawn size. Several tests run the same file through the
 * program's decode and through PictureModule::codec(), requiring identical pixels and formats. The
 * test on late rows feeds DecodedRows to drawDecoded from another thread while advancing or
 * failing their progress. The helpers in the anonymous namespace build deterministic pictures and
 * PNG bytes so that a misplaced pixel or channel shows. Files go into m_dir, or into a fresh
 * QTemporaryDir where a test counts the files left behind.
 */
#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "platform/PictureCodec.h"
#include "platform/PictureModule.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <chrono>
#include <future>
#include <random>
#include <thread>
#include <sys/stat.h>
#include <zlib.h>

namespace {

FileHandle handleFor(const QString& path)
{
    // The QString is turned into std::string with toStdString, which gives its UTF-8 form, before
    // it becomes a std::filesystem::path.
    return FileHandle(std::filesystem::path(path.toStdString()));
}

// Two colours side by side, so a mirrored, rotated or wrongly coloured decode shows.
QImage twoColours(QSize size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    // The right half starts at width / 2 and spans width - width / 2 columns, so an odd width
    // gives the extra column to the right. For a width of 16, columns 0–7 are left and 8–15 are
    // right, which is why the tests sample at x = 2 and x = 13.
    QPainter(&image).fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    return image;
}

// A fine pattern with detail at every scale, where a poor downscale differs visibly.
QImage detailed(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 255) / size.width(), (y * 255) / size.height(), ((x / 40 + y / 40) % 2) * 200));
    return image;
}

QByteArray pngChunk(const char* type, const QByteArray& payload)
{
    // The chunk is laid out as a 4-byte big-endian payload length, then the 4-byte type and the
    // payload, then a CRC. An empty IEND chunk comes to 12 bytes.
    QByteArray chunk;
    chunk.resize(4);
    qToBigEndian<quint32>(quint32(payload.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + payload;
    chunk += body;
    QByteArray crc(4, Qt::Uninitialized);
    // The CRC is zlib's crc32 started from 0 and run over the type and payload only, not over the
    // length field.
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + crc;
}

// A valid PNG header claiming a huge picture, followed by a tiny compressed row.
QByteArray hugePngHeader(quint32 width, quint32 height)
{
    // The 13-byte IHDR payload holds the big-endian width and height, then the bit depth and
    // colour type. The last three bytes stay zero.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    // The chunks follow the 8-byte signature. The IDAT payload is a fixed few bytes, far fewer
    // than the claimed width and height would need, so a reader must refuse this file from the
    // header alone.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", QByteArray::fromHex("789c030000000001"))
           + pngChunk("IEND", {});
}

// Noise, with alpha where asked: any misplaced row, column or channel shows.
QImage noise(QSize size, bool alpha)
{
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A fixed seed makes every call with the same size give the same noise. The program's decode
    // and the module's decode therefore see identical files.
    std::mt19937 random(20261214);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = alpha ? QRgb(random()) : QRgb(random()) | 0xff000000u;
    }
    return image;
}

int maxChannelDifference(QRgb a, QRgb b)
{
    // Gives the largest absolute difference over red, green, blue and alpha. For example,
    // (200,30,40) against (203,28,40) gives 3.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

double meanDifference(const QImage& a, const QImage& b)
{
    // Averages the mean absolute R, G and B difference over all pixels of a, ignoring alpha. b
    // must be at least as large as a, since it is read at a's coordinates.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += (std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))) + std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y)))
                    + std::abs(qBlue(a.pixel(x, y)) - qBlue(b.pixel(x, y)))) / 3.0;
    return sum / (a.width() * a.height());
}

} // namespace

// m_dir is created once for the test object and shared by the tests below. Rows that reuse a file
// name such as drawn.png overwrite the previous row's file.
class PictureTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function, so a temporary folder that could not be made
    // fails every test at once.
    void init() { QVERIFY(m_dir.isValid()); }

    // The PNG writer keeps every pixel of pictures with and without alpha, whatever their row
    // length: rows of three bytes a pixel are padded in memory where the width is not a multiple
    // of four, which once made the writer fail after truncating its file.
    void pngKeepsEveryPixel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        // Five sizes, each with and without alpha, make ten rows named like "3 x 5 alpha".
        for (const QSize size : {QSize(1, 1), QSize(3, 5), QSize(90, 60), QSize(45, 30), QSize(1366, 20)}) {
            for (const bool alpha : {false, true}) {
                const QString name = QStringLiteral("%1 x %2%3").arg(size.width()).arg(size.height()).arg(alpha ? " alpha" : "");
                QTest::newRow(qPrintable(name)) << size << alpha;
            }
        }
    }
    void pngKeepsEveryPixel()
    {
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        // This test uses its own folder so that the listing at the end sees only what savePng
        // left, not m_dir's files.
        const QTemporaryDir dir;
        QImage image = detailed(size);
        if (alpha) {
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    image.setPixel(x, y, (image.pixel(x, y) & 0xffffff) | (quint32((x * 7 + y) % 256) << 24));
        }
        const QString path = dir.filePath(QStringLiteral("out.png"));
        QVERIFY(savePng(image, handleFor(path)));
        const QImage back = QImage::fromData(bytesOf(path), "PNG");
        QCOMPARE(back.hasAlphaChannel(), alpha);
        // Both pictures are converted to ARGB32 first, so the comparison does not depend on the
        // format the reader picks.
        QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
        // Listing Hidden files as well catches any temporary file left beside out.png.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.png")});
    }

    // A writer that cannot finish leaves nothing under the target's name, not even what was
    // there before it was asked, and no temporary file.
    void aFailedWriteLeavesNoFile_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG") << QByteArray("PNG");
        QTest::newRow("JPEG") << QByteArray("JPEG");
    }
    void aFailedWriteLeavesNoFile()
    {
        QFETCH(QByteArray, format);
        // A fresh folder lets the listings below expect exactly nothing.
        const QTemporaryDir dir;
        const QImage image = detailed(QSize(90, 60));
        const auto save = [&](const QString& path) {
            return format == "PNG" ? savePng(image, handleFor(path)) : saveJpeg(image, handleFor(path));
        };
        // No folder to write in.
        QVERIFY(!save(dir.filePath(QStringLiteral("missing/out"))));
        // A folder in the way, which no file can replace.
        const QString blocked = dir.filePath(QStringLiteral("blocked"));
        // Creating blocked/inside makes blocked a non-empty folder standing at the target path.
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
        QVERIFY(!save(blocked));
        // The failed save must leave the folder in place.
        QVERIFY(QFileInfo(blocked).isDir());
        // Files | Hidden lists no folders, so an empty list means the failed save left no file at
        // all.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // An empty picture gives no file.
        QVERIFY(!(format == "PNG" ? savePng(QImage(), handleFor(dir.filePath(QStringLiteral("empty"))))
                                  : saveJpeg(QImage(), handleFor(dir.filePath(QStringLiteral("empty"))))));
        // The empty picture must be refused without creating the file named empty.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The format comes from the content; the name only has to be acceptable to a drop target.
    void readsByContent_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("jpeg") << "jpeg" << "photo.jpg";
        QTest::newRow("jpeg named tiff") << "jpeg" << "photo.tiff";
        QTest::newRow("png named jpg") << "png" << "picture.jpg";
        QTest::newRow("tiff") << "tiff" << "logo.tif";
        QTest::newRow("tiff named png") << "tiff" << "logo.png";
    }
    void readsByContent()
    {
        QFETCH(QString, format);
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        // The format is passed explicitly, so the file's content can disagree with its extension.
        // The value 95 is the quality used for JPEG.
        QVERIFY(twoColours({64, 32}, QColor(200, 30, 40), QColor(20, 60, 220)).save(path, format.toLatin1(), 95));
        const Picture picture = openPicture(handleFor(path));
        QVERIFY(picture);
        QCOMPARE(picture->size(), QSize(64, 32));
        // x = 8 and x = 56 lie well inside the left half (0–31) and the right half (32–63). A
        // tolerance of 6 absorbs JPEG loss.
        QVERIFY(maxChannelDifference(picture->pixel(8, 16), qRgb(200, 30, 40)) <= 6);
        QVERIFY(maxChannelDifference(picture->pixel(56, 16), qRgb(20, 60, 220)) <= 6);
    }

    void keepsAlpha()
    {
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(qRgba(10, 200, 30, 255));
        image.setPixel(3, 4, qRgba(255, 0, 0, 0));
        image.setPixel(5, 4, qRgba(0, 0, 255, 128));
        const QString path = m_dir.filePath(QStringLiteral("alpha.png"));
        QVERIFY(image.save(path));
        const Picture picture = openPicture(handleFor(path));
        // Opening must keep an alpha channel, not flatten the picture onto a background.
        QVERIFY(picture && picture->hasAlphaChannel());
        // Only alpha is checked at the fully transparent pixel, since its colour need not survive.
        QCOMPARE(qAlpha(picture->pixel(3, 4)), 0);
        // The half-transparent pixel must come back exactly, colour included.
        QCOMPARE(picture->pixel(5, 4), qRgba(0, 0, 255, 128));
        QCOMPARE(picture->pixel(0, 0), qRgba(10, 200, 30, 255));
    }

    // Gray and 16-bit pictures come out as ordinary colour pictures of the same shades.
    void grayAndDeepPngs_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("gray 8") << int(QImage::Format_Grayscale8);
        QTest::newRow("gray 16") << int(QImage::Format_Grayscale16);
        QTest::newRow("rgba 16") << int(QImage::Format_RGBA64);
    }
    void grayAndDeepPngs()
    {
        QFETCH(int, format);
        // The two colours are grey, so converting to a grey format keeps both shades.
        const QImage source = twoColours({20, 10}, QColor(200, 200, 200), QColor(40, 40, 40))
                                  .convertToFormat(QImage::Format(format));
        const QString path = m_dir.filePath(QStringLiteral("deep.png"));
        QVERIFY(source.save(path));
        const Picture picture = openPicture(handleFor(path));
        QVERIFY(picture);
        // (2, 5) is in the left half and (17, 5) in the right half of the 20-wide picture. A
        // tolerance of 1 allows for rounding 16-bit values to 8 bits.
        QVERIFY(maxChannelDifference(picture->pixel(2, 5), qRgb(200, 200, 200)) <= 1);
        QVERIFY(maxChannelDifference(picture->pixel(17, 5), qRgb(40, 40, 40)) <= 1);
    }

    void refusesWhatIsNoPicture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text named jpg") << "text";
        QTest::newRow("truncated jpeg") << "truncated-jpeg";
        QTest::newRow("corrupt png") << "corrupt-png";
        QTest::newRow("truncated png") << "truncated-png";
        QTest::newRow("oversize png header") << "huge-png";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
    }
    void refusesWhatIsNoPicture()
    {
        QFETCH(QString, kind);
        const QString path = m_dir.filePath(kind + QStringLiteral(".jpg"));
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            // Valid JPEG and PNG bytes are built in memory first, and the rows below damage or cut
            // them.
            QVERIFY(detailed({800, 600}).save(&buffer, "jpeg"));
        }
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(detailed({300, 200}).save(&buffer, "png"));
        }
        if (kind == u"text")
            QVERIFY(writeFile(path, "This is not a picture.\n"));
        else if (kind == u"truncated-jpeg")
            QVERIFY(writeFile(path, jpeg.left(jpeg.size() / 2)));
        else if (kind == u"corrupt-png") {
            QByteArray damaged = png;
            // XORs every seventh byte from offset 100 up to 20 bytes before the end, turning for
            // example 0x00 into 0x5A. The signature and the first bytes stay intact.
            for (qsizetype i = 100; i < damaged.size() - 20; i += 7)
                damaged[i] = char(damaged[i] ^ 0x5A);
            QVERIFY(writeFile(path, damaged));
        } else if (kind == u"truncated-png")
            QVERIFY(writeFile(path, png.left(png.size() / 2)));
        else if (kind == u"huge-png")
            QVERIFY(writeFile(path, hugePngHeader(64000, 64000)));
        else if (kind == u"empty")
            QVERIFY(writeFile(path, {}));
        else if (kind == u"folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == u"fifo")
            QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        // The empty braces give a default DrawPlan, which asks for the whole picture.
        const OpenedPicture opened = openPicture(handleFor(path), {});
        QVERIFY(!opened.picture);
    }

    // The limit is checked on the header: a picture within it but large still opens.
    void pixelLimitIsNamed()
    {
        // 6000 × 6000 × 4 is 144,000,000 pixels, which must be allowed. 64000 × 64000 is
        // 4,096,000,000, the size of the huge-png row, which must lie above the limit.
        QVERIFY(kMaxPicturePixels >= qint64(6000) * 6000 * 4);
        QVERIFY(kMaxPicturePixels < qint64(64000) * 64000);
    }

    void unresolvedHandleIsMissing()
    {
        // A default FileHandle must make openPicture throw something derived from std::exception
        // rather than return an empty picture.
        QVERIFY_THROWS_EXCEPTION(std::exception, openPicture(FileHandle()));
    }

    // A reduced decode must look like a full decode followed by a smooth downscale.
    void reducedDecodeMatchesFullDecode_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("target");
        // Targets roughly keep the aspect ratio: 1600 * 256 / 2400 = 170.67, rounded to 171.
        QTest::newRow("jpeg by 8") << "jpeg" << QSize(2400, 1600) << QSize(256, 171);
        QTest::newRow("jpeg by 2.5") << "jpeg" << QSize(2000, 1000) << QSize(800, 400);
        QTest::newRow("jpeg upright") << "jpeg" << QSize(900, 1200) << QSize(192, 256);
        QTest::newRow("png") << "png" << QSize(1200, 900) << QSize(256, 192);
    }
    void reducedDecodeMatchesFullDecode()
    {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        QFETCH(QSize, target);
        const QString path = m_dir.filePath(QStringLiteral("big.") + format);
        QVERIFY(detailed(size).save(path, format.toLatin1(), 95));
        // The plan ignores the full size it is given and draws the whole picture at the target.
        const OpenedPicture reduced = openPicture(handleFor(path), [target](QSize full) {
            return std::optional<ScaledDraw>(ScaledDraw{QRect(QPoint(), full), target});
        });
        QVERIFY(reduced.picture);
        QCOMPARE(reduced.fullSize, size);
        QCOMPARE(reduced.picture->size(), target);
        const Picture full = openPicture(handleFor(path));
        // The reference is a full decode scaled smoothly to exactly the target, ignoring aspect
        // ratio as the plan does.
        const QImage reference = full->scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double mean = meanDifference(*reduced.picture, reference);
        // A mean below 4 levels out of 255 tolerates a different downscaling filter. The mean is
        // printed on failure.
        QVERIFY2(mean < 4.0, qPrintable(QString::number(mean)));
    }

    // A plain PNG is decoded by the program and drawn by the module beside the decode; the module
    // would read it with libvips. Either way the drawn picture is the same, for every kind of plan.
    void plainPngDrawnAsTheModuleWouldReadIt_data()
    {
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("source"); // none: no plan, the whole picture
        QTest::addColumn<QSize>("size");
        // Source rectangles are in picture coordinates. "past the picture" starts at negative
        // coordinates and ends beyond 301×203, "beside the picture" lies wholly outside it, and
        // "enlarged" draws larger than its source.
        const QList<std::tuple<const char*, QRect, QSize>> plans{
            {"whole", QRect(), QSize()},
            {"preview", QRect(0, 0, 301, 203), QSize(64, 43)},
            {"part", QRect(40, 30, 150, 100), QSize(75, 50)},
            {"past the picture", QRect(-40, -20, 381, 243), QSize(160, 102)},
            {"beside the picture", QRect(900, 900, 50, 50), QSize(20, 20)},
            {"enlarged", QRect(10, 20, 60, 40), QSize(150, 100)},
        };
        for (const bool alpha : {false, true})
            for (const auto& [name, source, size] : plans)
                QTest::addRow("%s, %s", alpha ? "RGBA" : "RGB", name) << alpha << QSize(301, 203) << source << size;
        // Taller than a band of rows, and a single row.
        QTest::newRow("tall, preview") << false << QSize(17, 1001) << QRect(0, 0, 17, 1001) << QSize(3, 160);
        QTest::newRow("one row, whole") << true << QSize(257, 1) << QRect() << QSize();
    }
    void plainPngDrawnAsTheModuleWouldReadIt()
    {
        QFETCH(bool, alpha);
        QFETCH(QSize, picture);
        QFETCH(QRect, source);
        QFETCH(QSize, size);
        const QString path = m_dir.filePath(QStringLiteral("drawn.png"));
        QVERIFY(noise(picture, alpha).save(path, "png"));
        DrawPlan plan;
        // A null source leaves the plan default, so the whole picture is read.
        if (!source.isNull())
            plan = [source, size](QSize) { return std::optional<ScaledDraw>(ScaledDraw{source, size}); };
        const OpenedPicture ours = openPicture(handleFor(path), plan);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The module is given the raw file descriptor from QFile and nullptr as its third
        // argument.
        const OpenedPicture module = PictureModule::codec()->open(file.handle(), plan, nullptr);
        QVERIFY(ours.picture);
        QVERIFY(module.picture);
        QCOMPARE(ours.fullSize, picture);
        QCOMPARE(module.fullSize, picture);
        // With no plan, the picture keeps the file's full size.
        QCOMPARE(ours.picture->size(), source.isNull() ? picture : size);
        QCOMPARE(ours.picture->format(), module.picture->format());
        // Exact equality is required here; no tolerance is allowed.
        QVERIFY(*ours.picture == *module.picture);
    }

    // A picture of several megabytes is kept in memory laid out for large pictures, by the
    // program's decode and by the module's: either way every pixel is as Qt reads it.
    void largePictureKeepsEveryPixel_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("PNG, RGB") << QByteArray("png") << false;
        QTest::newRow("PNG, RGBA") << QByteArray("png") << true;
        QTest::newRow("JPEG") << QByteArray("jpeg") << false;
    }
    void largePictureKeepsEveryPixel()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, alpha);
        const QString path = m_dir.filePath(QStringLiteral("large.") + QString::fromLatin1(format));
        // The odd size 1501×1003 at 4 bytes a pixel comes to about 6 MB.
        QVERIFY(noise(QSize(1501, 1003), alpha).save(path, format.constData(), 95));
        // The expected picture is Qt's own decode of the same file, so JPEG loss is the same on
        // both sides.
        const QImage expected(path);
        QVERIFY(!expected.isNull());
        const OpenedPicture ours = openPicture(handleFor(path), DrawPlan());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const OpenedPicture module = PictureModule::codec()->open(file.handle(), DrawPlan(), nullptr);
        // The program's decode and the module's decode are checked in the same way.
        for (const OpenedPicture* opened : {&ours, &module}) {
            QVERIFY(opened->picture);
            QCOMPARE(opened->picture->format(), expected.format());
            QVERIFY(*opened->picture == expected);
        }
    }

    // Rows still being decoded are drawn as they arrive, to the same picture as rows that were
    // all there; a decode that fails part-way ends the drawing, which then gives nothing.
    void rowsArrivingLateAreDrawnAsRowsAllThere_data()
    {
        QTest::addColumn<int>("bands");
        QTest::addColumn<QSize>("size"); // none: no plan
        QTest::addColumn<int>("failsAfter"); // rows decoded before the decode fails; -1: never
        QTest::newRow("RGB reduced") << 3 << QSize(60, 50) << -1;
        QTest::newRow("RGBA enlarged") << 4 << QSize(500, 400) << -1;
        QTest::newRow("grey whole") << 1 << QSize() << -1;
        QTest::newRow("RGB, fails half-way") << 3 << QSize(60, 50) << 100;
        QTest::newRow("RGBA, fails at once") << 4 << QSize(500, 400) << 0;
    }
    void rowsArrivingLateAreDrawnAsRowsAllThere()
    {
        QFETCH(int, bands);
        QFETCH(QSize, size);
        QFETCH(int, failsAfter);
        // The source is 240×200 for every row of data. Only the bands, the plan and the failure
        // point vary.
        const QSize picture(240, 200);
        std::optional<ScaledDraw> draw;
        if (size.isValid())
            draw = ScaledDraw{QRect(QPoint(), picture), size};
        const auto filled = [&](int rowsThere) {
            DecodedRows rows;
            rows.size = picture;
            rows.bands = bands;
            // bytes() sizes the buffer, and the fill below writes all of it.
            rows.pixels.reset(std::malloc(rows.bytes()));
            std::mt19937 random(7);
            auto* bytes = static_cast<unsigned char*>(rows.pixels.get());
            // Seed 7 makes every call produce the same bytes, so the expected and arriving buffers
            // agree wherever rows are present.
            for (size_t i = 0; i < rows.bytes(); ++i)
                bytes[i] = static_cast<unsigned char>(random());
            // Rows not there yet are blank: a drawer that read them early would draw them so.
            const size_t there = size_t(rowsThere) * size_t(picture.width()) * size_t(bands);
            std::memset(bytes + there, 0, rows.bytes() - there);
            // Progress advances only when some rows are already present. filled(0) leaves it at
            // the start.
            if (rowsThere > 0)
                rows.progress->advance(rowsThere);
            return rows;
        };
        const PictureCodec* codec = PictureModule::codec();
        QVERIFY(codec);
        const DecodedRows whole = filled(picture.height());
        // The reference is drawn from rows that were all there before drawing began.
        const QImage expected = codec->drawDecoded(whole, picture, picture, draw);
        QVERIFY(!expected.isNull());

        DecodedRows arriving = filled(0);
        // The drawing runs on another thread while this thread copies rows in, so the drawer has
        // to wait for progress before reading a row.
        auto drawing = std::async(std::launch::async, [&] { return codec->drawDecoded(arriving, picture, picture, draw); });
        const int last = failsAfter < 0 ? picture.height() : failsAfter;
        const size_t rowBytes = size_t(picture.width()) * size_t(bands);
        // Copies ten rows after each 2 ms pause, then advances progress to the total copied. With
        // failsAfter 100 that is ten steps ending at row 100; with 0 there are none; with -1 there
        // are twenty, ending at 200.
        for (int rows = 10; rows <= last; rows += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            // One memcpy of ten rows assumes the rows are laid out contiguously, row(n) being the
            // start of row n.
            std::memcpy(arriving.row(rows - 10), whole.row(rows - 10), 10 * rowBytes);
            arriving.progress->advance(rows);
        }
        // fail is called after the last copied rows, so the drawer must stop even if it is waiting
        // for rows that will never come.
        if (failsAfter >= 0)
            arriving.progress->fail();
        // The wait is bounded: a drawer that has not returned after 60 s fails the comparison.
        QCOMPARE(drawing.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const QImage drawn = drawing.get();
        if (failsAfter >= 0) {
            // A failed decode must give a null picture, not a partly drawn one.
            QVERIFY(drawn.isNull());
            return;
        }
        QCOMPARE(drawn.format(), expected.format());
        QVERIFY(drawn == expected);
    }

    // The part of a region outside the picture stays transparent.
    void regionBeyondThePictureStaysTransparent()
    {
        const QString path = m_dir.filePath(QStringLiteral("wide.png"));
        QVERIFY(twoColours({300, 100}, Qt::red, Qt::blue).save(path));
        const OpenedPicture opened = openPicture(handleFor(path), [](QSize) {
            // The region covers rows -100 to 199, so the 300×100 picture fills its middle third.
            // Halved to 150×150, picture rows land at 50–99, and rows 0–49 and 100–149 stay
            // transparent.
            return std::optional<ScaledDraw>(ScaledDraw{QRect(0, -100, 300, 300), QSize(150, 150)});
        });
        QVERIFY(opened.picture);
        QCOMPARE(opened.picture->size(), QSize(150, 150));
        QCOMPARE(qAlpha(opened.picture->pixel(10, 10)), 0);
        QCOMPARE(qAlpha(opened.picture->pixel(10, 140)), 0);
        // (10, 75) falls in the red left half and (140, 75) in the blue right half, which spans
        // columns 75–149 after halving.
        QCOMPARE(opened.picture->pixel(10, 75), qRgb(255, 0, 0));
        QCOMPARE(opened.picture->pixel(140, 75), qRgb(0, 0, 255));
    }

    // Photoshop files in every mode the reader accepts, made by ImageMagick for this run.
    void photoshopModesKeepTheirColours_data()
    {
        QTest::addColumn<QString>("colourspace");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("compression");
        // Three colour spaces, two depths and two compressions make twelve rows.
        for (const char* space : {"sRGB", "Gray", "CMYK"})
            for (int depth : {8, 16})
                for (const char* compression : {"RLE", "None"})
                    QTest::addRow("%s %d %s", space, depth, compression) << space << depth << compression;
    }
    void photoshopModesKeepTheirColours()
    {
        QFETCH(QString, colourspace);
        QFETCH(int, depth);
        QFETCH(QString, compression);
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        // The test is skipped, not failed, when convert is not on the PATH.
        if (convert.isEmpty())
            QSKIP("ImageMagick's convert is not installed");
        // Grey rows use grey colours, so converting to Gray keeps the expected shades.
        const bool gray = colourspace == u"Gray";
        const QColor left = gray ? QColor(200, 200, 200) : QColor(200, 40, 90);
        const QColor right = gray ? QColor(40, 40, 40) : QColor(10, 220, 130);
        const QString source = m_dir.filePath(QStringLiteral("source.png"));
        QVERIFY(twoColours({16, 8}, left, right).save(source));
        const QString psd = m_dir.filePath(QStringLiteral("out.psd"));
        QProcess process;
        process.start(convert, {source, QStringLiteral("-colorspace"), colourspace, QStringLiteral("-depth"),
                                QString::number(depth), QStringLiteral("-compress"), compression, psd});
        // The conversion may take up to 30 s before the test fails.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const Picture picture = openPicture(handleFor(psd));
        QVERIFY(picture);
        QCOMPARE(picture->size(), QSize(16, 8));
        // A tolerance of 3 allows rounding through convert's conversion. The colour read is
        // printed on failure.
        QVERIFY2(maxChannelDifference(picture->pixel(2, 4), left.rgb()) <= 3,
                 qPrintable(QColor(picture->pixel(2, 4)).name()));
        QVERIFY2(maxChannelDifference(picture->pixel(13, 4), right.rgb()) <= 3,
                 qPrintable(QColor(picture->pixel(13, 4)).name()));
    }

    // Modes and depths whose colours are not checked are refused rather than shown wrong.
    void photoshopOtherModesAreRefused_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("mode");
        QTest::newRow("Lab") << 8 << 9;
        QTest::newRow("multichannel") << 8 << 7;
        QTest::newRow("duotone") << 8 << 8;
        QTest::newRow("32-bit") << 32 << 3;
        QTest::newRow("1-bit RGB") << 1 << 3;
    }
    void photoshopOtherModesAreRefused()
    {
        QFETCH(int, depth);
        QFETCH(int, mode);
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        if (convert.isEmpty())
            QSKIP("ImageMagick's convert is not installed");
        const QString psd = m_dir.filePath(QStringLiteral("mode.psd"));
        QCOMPARE(QProcess::execute(convert, {QStringLiteral("-size"), QStringLiteral("16x8"), QStringLiteral("xc:red"), psd}), 0);
        QByteArray bytes = bytesOf(psd);
        QVERIFY(openPicture(handleFor(psd)));
        // Overwrites the big-endian 16-bit fields at byte offsets 22 and 24 with the row's depth
        // and mode.
        qToBigEndian<quint16>(quint16(depth), bytes.data() + 22);
        qToBigEndian<quint16>(quint16(mode), bytes.data() + 24);
        QVERIFY(writeFile(psd, bytes));
        QVERIFY(!openPicture(handleFor(psd)));
    }

private:
    // Created with the test object and shared by the tests that write files under fixed names.
    QTemporaryDir m_dir;
};

// Qt Test's main runs without a GUI application. The moc include is needed because PictureTest is
// declared in this .cpp.
QTEST_GUILESS_MAIN(PictureTest)
#include "PictureTest.moc"
