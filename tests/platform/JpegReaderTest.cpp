#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "platform/PictureCodec.h"
#include "platform/PictureModule.h"
#include "platform/JpegReader.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// GLib, under libvips, names a struct member "signals", which Qt defines as a keyword.
#undef signals
#include <vips/vips8>

namespace {

// A photo-like picture at an odd size, so that partial blocks at the right and bottom edges are
// decoded too: gradients, a pattern and noise.
vips::VImage photo(int width, int height)
{
    const vips::VImage xy = vips::VImage::xyz(width, height);
    const vips::VImage x = xy.extract_band(0);
    const vips::VImage y = xy.extract_band(1);
    // Seeded, so that every run damages the same bytes: with fresh noise each time, the damaged
    // scan of "corrupt scan data" now and then became one that neither reader decodes.
    const vips::VImage noise = vips::VImage::gaussnoise(
        width, height, vips::VImage::option()->set("sigma", 12.0)->set("mean", 0.0)->set("seed", 20261214));
    const vips::VImage rgb = (x * (255.0 / width) + noise).bandjoin(y * (255.0 / height) - noise).bandjoin(((x + y) % 64) * 4);
    return rgb.cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

QByteArray jpegOf(const vips::VImage& image, vips::VOption* options)
{
    VipsBlob* blob = image.jpegsave_buffer(options);
    const QByteArray bytes(static_cast<const char*>(VIPS_AREA(blob)->data), qsizetype(VIPS_AREA(blob)->length));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

// Comment markers of the largest size after the start marker, which libjpeg skips unread: more
// than one block of the reader's, so a skip reaches past what it has buffered.
QByteArray withBigMarkers(QByteArray jpeg)
{
    QByteArray markers;
    for (int i = 0; i < 6; ++i) {
        markers += QByteArray::fromHex("fffeffff");
        markers += QByteArray(0xffff - 2, char('a' + i));
    }
    return jpeg.insert(2, markers);
}

QByteArray jpegFor(const QString& kind)
{
    const vips::VImage picture = photo(1001, 667);
    if (kind == u"4:4:4")
        return jpegOf(picture, vips::VImage::option()->set("Q", 90)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF));
    if (kind == u"progressive")
        return jpegOf(picture, vips::VImage::option()->set("Q", 80)->set("interlace", true));
    if (kind == u"grey")
        return jpegOf(picture.colourspace(VIPS_INTERPRETATION_B_W), vips::VImage::option()->set("Q", 80));
    if (kind == u"restart markers")
        return jpegOf(picture, vips::VImage::option()->set("Q", 80)->set("restart_interval", 3));
    const QByteArray plain = jpegOf(picture, vips::VImage::option()->set("Q", 75)); // 4:2:0
    if (kind == u"big markers")
        return withBigMarkers(plain);
    if (kind == u"stray bytes after the end")
        return plain + QByteArray(5000, 'x');
    if (kind == u"corrupt scan data") {
        QByteArray damaged = plain;
        for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 40; ++i)
            damaged[i] = char(damaged[i] ^ 0x35);
        return damaged;
    }
    if (kind == u"cut in the header")
        return plain.left(100);
    if (kind == u"cut in the scan")
        return plain.left(plain.size() * 2 / 3);
    if (kind == u"cut before the end marker")
        return plain.chopped(2);
    if (kind == u"signature then text")
        return QByteArray::fromHex("ffd8ffe0") + QByteArray(200, 'z');
    return plain;
}

struct Decoded {
    bool read = false;
    QSize size;
    int bands = 0;
    QByteArray pixels;
};

QByteArray bytesOf(const vips::VImage& image)
{
    size_t length = 0;
    void* data = image.write_to_memory(&length);
    const QByteArray bytes(static_cast<const char*>(data), qsizetype(length));
    g_free(data);
    return bytes;
}

// What libvips's own JPEG reader gives, reducing as it decodes and refusing a cut-off file, as
// the program asked of it.
Decoded byVips(const QString& path, int shrink, QRect region)
{
    try {
        vips::VImage image = vips::VImage::new_from_file(
            path.toUtf8().constData(),
            vips::VImage::option()->set("shrink", shrink)->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        if (region.isNull())
            region = QRect(0, 0, image.width(), image.height());
        image = image.extract_area(region.x(), region.y(), region.width(), region.height());
        return {true, QSize(image.width(), image.height()), image.bands(), bytesOf(image)};
    } catch (const vips::VError&) {
        return {};
    }
}

Decoded byReader(const QFile& file, int shrink, QRect region)
{
    try {
        JpegReader reader(file.handle());
        if (region.isNull())
            region = QRect(QPoint(), reader.decodedSize(shrink));
        const DecodedRows rows = reader.decode(shrink, region);
        return {true, rows.size, rows.bands,
                QByteArray(static_cast<const char*>(rows.pixels.get()), qsizetype(rows.bytes()))};
    } catch (const JpegReader::Error&) {
        return {};
    }
}

} // namespace

class JpegReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(VIPS_INIT("JpegReaderTest") == 0);
        // A file written again under the same name must be read again.
        vips_cache_set_max(0);
        // Refusing the cut files is what some rows expect; libvips's warnings about them are noise.
        g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
                          nullptr);
    }

    // The reader was brought in for speed alone: on every file, it gives exactly the pixels
    // libvips's reader gives, or refuses the file as that reader does. One file is refused where
    // libvips's answer depends on timing: one cut just before its end marker, whose last rows
    // libvips may hand on before it reads far enough to find the cut.
    void sameAsLibvips_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("shrink");
        QTest::addColumn<QRect>("region"); // in reduced pixels; none for the whole picture
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("libvipsDecides");
        for (int shrink : {1, 2, 4, 8})
            QTest::addRow("4:2:0 by %d", shrink) << "4:2:0" << shrink << QRect() << false << true;
        QTest::newRow("4:2:0 part by 2") << "4:2:0" << 2 << QRect(13, 7, 300, 200) << false << true;
        QTest::newRow("4:2:0 part by 1, last rows") << "4:2:0" << 1 << QRect(900, 600, 101, 67) << false << true;
        for (const char* kind : {"4:4:4", "progressive", "grey", "restart markers"})
            for (int shrink : {1, 8})
                QTest::addRow("%s by %d", kind, shrink) << kind << shrink << QRect() << false << true;
        for (const char* kind : {"big markers", "stray bytes after the end", "corrupt scan data"})
            QTest::addRow("%s", kind) << kind << 4 << QRect() << false << true;
        for (const char* kind : {"cut in the header", "cut in the scan", "signature then text"})
            for (int shrink : {1, 8})
                QTest::addRow("%s by %d", kind, shrink) << kind << shrink << QRect() << true << true;
        for (int shrink : {1, 8})
            QTest::addRow("cut before the end marker by %d", shrink)
                << "cut before the end marker" << shrink << QRect() << true << false;
    }
    void sameAsLibvips()
    {
        QFETCH(QString, kind);
        QFETCH(int, shrink);
        QFETCH(QRect, region);
        QFETCH(bool, refused);
        QFETCH(bool, libvipsDecides);
        const QString path = m_dir.filePath(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".jpg"));
        QVERIFY(writeFile(path, jpegFor(kind)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Decoded decoded = byReader(file, shrink, region);
        QCOMPARE(decoded.read, !refused);
        if (!libvipsDecides)
            return;
        const Decoded expected = byVips(path, shrink, region);
        QCOMPARE(expected.read, !refused);
        QCOMPARE(decoded.size, expected.size);
        QCOMPARE(decoded.bands, expected.bands);
        QVERIFY(decoded.pixels == expected.pixels);
    }

    // The header alone gives the size, and which files are left to libvips.
    void headerTellsSizeAndColours_data()
    {
        QTest::addColumn<int>("interpretation");
        QTest::addColumn<bool>("plain");
        QTest::newRow("sRGB") << int(VIPS_INTERPRETATION_sRGB) << true;
        QTest::newRow("grey") << int(VIPS_INTERPRETATION_B_W) << true;
        QTest::newRow("CMYK") << int(VIPS_INTERPRETATION_CMYK) << false;
    }
    void headerTellsSizeAndColours()
    {
        QFETCH(int, interpretation);
        QFETCH(bool, plain);
        const QString path = m_dir.filePath(QStringLiteral("colours.jpg"));
        QVERIFY(writeFile(path, jpegOf(photo(300, 201).colourspace(VipsInterpretation(interpretation)),
                                       vips::VImage::option())));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        JpegReader reader(file.handle());
        QCOMPARE(reader.size(), QSize(300, 201));
        QCOMPARE(reader.plainColours(), plain);
        QCOMPARE(reader.decodedSize(8), QSize(37, 25)); // rounded down, as libvips reduces
        if (!plain)
            QVERIFY_THROWS_EXCEPTION(JpegReader::Error, reader.decode(1, QRect(0, 0, 300, 201)));
    }

    void decodesOnceAndOnlyInside()
    {
        const QString path = m_dir.filePath(QStringLiteral("once.jpg"));
        QVERIFY(writeFile(path, jpegFor(QStringLiteral("4:2:0"))));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        {
            JpegReader outside(file.handle());
            // libjpeg decodes a 501st column for the partial blocks, but the picture has 500.
            QVERIFY_THROWS_EXCEPTION(JpegReader::Error, outside.decode(2, QRect(400, 0, 101, 10)));
        }
        JpegReader reader(file.handle());
        QCOMPARE(reader.decode(2, QRect(0, 0, 500, 333)).size, QSize(500, 333));
        QVERIFY_THROWS_EXCEPTION(JpegReader::Error, reader.decode(2, QRect(0, 0, 500, 333)));
    }

    // A plain JPEG is decoded by the program and drawn by the module; the module would read it
    // with libvips. Either way the drawn picture is the same, for every kind of plan: none, a
    // preview's reduction, a part, a plan reaching past the picture or missing it, an enlargement.
    void drawnAsTheModuleWouldReadIt_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("source"); // none: no plan, the whole picture
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("refused");
        const QList<std::tuple<const char*, QRect, QSize>> plans{
            {"whole", QRect(), QSize()},
            {"preview", QRect(0, 0, 1001, 667), QSize(125, 83)},
            {"part", QRect(100, 50, 600, 400), QSize(150, 100)},
            {"past the picture", QRect(-100, -50, 1201, 767), QSize(300, 192)},
            {"beside the picture", QRect(2000, 2000, 100, 100), QSize(50, 50)},
            {"enlarged", QRect(10, 20, 100, 80), QSize(300, 240)},
        };
        for (const char* kind : {"4:2:0", "grey", "progressive"})
            for (const auto& [name, source, size] : plans)
                QTest::addRow("%s, %s", kind, name) << kind << source << size << false;
        // Both refuse a cut file where the plan draws the whole picture. (libvips reads only as far
        // as a part needs, where the program's decoder reads to the end.)
        for (const auto& [name, source, size] : plans.first(2) + plans.mid(3, 1))
            QTest::addRow("cut in the scan, %s", name) << "cut in the scan" << source << size << true;
    }
    void drawnAsTheModuleWouldReadIt()
    {
        QFETCH(QString, kind);
        QFETCH(QRect, source);
        QFETCH(QSize, size);
        QFETCH(bool, refused);
        const QString path = m_dir.filePath(QStringLiteral("drawn.jpg"));
        QVERIFY(writeFile(path, jpegFor(kind)));
        DrawPlan plan;
        if (!source.isNull())
            plan = [source, size](QSize) { return std::optional<ScaledDraw>(ScaledDraw{source, size}); };
        const OpenedPicture ours = openPicture(FileHandle(std::filesystem::path(path.toStdString())), plan);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const OpenedPicture module = PictureModule::codec()->open(file.handle(), plan, nullptr);
        QCOMPARE(bool(ours.picture), !refused);
        QCOMPARE(bool(module.picture), !refused);
        if (refused)
            return;
        QCOMPARE(ours.fullSize, QSize(1001, 667));
        QCOMPARE(module.fullSize, ours.fullSize);
        QCOMPARE(ours.picture->size(), source.isNull() ? QSize(1001, 667) : size);
        QCOMPARE(ours.picture->format(), module.picture->format());
        QVERIFY(*ours.picture == *module.picture);
    }

    // Grey pictures come out as grey sRGB, and CMYK ones, left to libvips, in their colours.
    void otherColourSpacesOpenInTheirColours_data()
    {
        QTest::addColumn<int>("interpretation");
        QTest::addColumn<QList<double>>("left");
        QTest::addColumn<QList<double>>("right");
        QTest::newRow("grey") << int(VIPS_INTERPRETATION_B_W) << QList<double>{200, 200, 200} << QList<double>{40, 40, 40};
        QTest::newRow("CMYK") << int(VIPS_INTERPRETATION_CMYK) << QList<double>{200, 120, 60}
                              << QList<double>{60, 140, 200};
    }
    void otherColourSpacesOpenInTheirColours()
    {
        QFETCH(int, interpretation);
        QFETCH(QList<double>, left);
        QFETCH(QList<double>, right);
        const vips::VImage half = vips::VImage::black(200, 300, vips::VImage::option()->set("bands", 3));
        const std::vector<double> leftColour(left.begin(), left.end()), rightColour(right.begin(), right.end());
        const vips::VImage source = (half + leftColour)
                                        .join(half + rightColour, VIPS_DIRECTION_HORIZONTAL)
                                        .cast(VIPS_FORMAT_UCHAR)
                                        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        const QString path = m_dir.filePath(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".jpg"));
        QVERIFY(writeFile(path, jpegOf(source.colourspace(VipsInterpretation(interpretation)),
                                       vips::VImage::option()->set("Q", 95))));
        const OpenedPicture opened = openPicture(FileHandle(std::filesystem::path(path.toStdString())), [](QSize) {
            return std::optional<ScaledDraw>(ScaledDraw{QRect(0, 0, 400, 300), QSize(100, 75)});
        });
        QVERIFY(opened.picture);
        QCOMPARE(opened.fullSize, QSize(400, 300));
        for (const auto& [x, colour] : {std::pair{20, left}, std::pair{80, right}}) {
            const QRgb got = opened.picture->pixel(x, 37);
            QVERIFY2(std::abs(qRed(got) - colour[0]) <= 16 && std::abs(qGreen(got) - colour[1]) <= 16
                         && std::abs(qBlue(got) - colour[2]) <= 16,
                     qPrintable(QStringLiteral("at x %1: %2").arg(x).arg(got, 0, 16)));
        }
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(JpegReaderTest)
#include "JpegReaderTest.moc"
