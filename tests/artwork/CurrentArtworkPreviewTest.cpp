/*
 * Tests CurrentArtworkPreview's three operations. fitImage scales a picture into a 256x160 preview
 * anchored at the top left. previewOf reads a PNG file, band by band through PngBands where the
 * kind of PNG allows, and must give exactly what fitImage gives for the whole decoded picture;
 * damaged files must make it throw MissingObject. fitLogo either composes a logo onto a 90x90 grey
 * picture or hands back one of the two pictures it was given. Helpers build solid or seeded-noise
 * images, save them as PNG in a temporary folder and measure the largest channel difference
 * between two images.
 */
#include "artwork/CurrentArtworkPreview.h"
#include "platform/FileHandle.h"
#include "platform/MissingObject.h"
#include "platform/PngBands.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

namespace {

// A picture of one colour, so the preview's drawn area can be told from what was left empty.
QImage solid(int width, int height, QColor colour)
{
    // ARGB32 with an opaque fill, so every pixel the preview draws from it has alpha 255.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The preview leaves its undrawn pixels with alpha below 255, so this check finds where the drawn
// area ends.
bool opaque(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 255;
}

// Noise, so that a row drawn from the wrong band, or a filter that misses a neighbour, shows;
// with an alpha channel the alpha is noise too, so that a row drawn twice shows as well.
QImage noise(QSize size, QImage::Format format, quint32 seed)
{
    // A fixed seed gives the same noise on every run; previewOfAFileIsTheWholePicturesPreview
    // seeds with width*7+height, which is 10980 for 1440x900.
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // For any format but ARGB32 the top byte is forced to 0xff so the picture starts opaque;
        // for ARGB32 the random alpha stays.
        for (int x = 0; x < size.width(); ++x)
            row[x] = random.generate() | (format == QImage::Format_ARGB32 ? 0u : 0xff000000u);
    }
    return image.convertToFormat(format);
}

QString written(const QTemporaryDir& dir, const QString& name, const QImage& image)
{
    const QString path = dir.filePath(name);
    // An empty path means the save failed; callers check it with isEmpty.
    return image.save(path, "png") ? path : QString();
}

int largestDifference(const QImage& a, const QImage& b)
{
    // Premultiplying first makes all fully transparent pixels equal whatever colour they carry, so
    // only visible differences count.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

class CurrentArtworkPreviewTest : public QObject {
    Q_OBJECT

private slots:
    // The longer side is drawn at 256 pixels and the preview keeps only the first 160 rows. For
    // example, 1024x768 scales by 0.25 to 256x192, of which 32 rows are cut; 800x1200 scales to
    // height 256 and width 170.67, which rounds to 171.
    void fitsTheImageFromTheTopLeft_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("drawn"); // the drawn area, before the cut at row 160
        QTest::newRow("1440x900 fills exactly") << QSize(1440, 900) << QSize(256, 160);
        QTest::newRow("1024x768 cut below") << QSize(1024, 768) << QSize(256, 192);
        QTest::newRow("800x1200 tall") << QSize(800, 1200) << QSize(171, 256);
        QTest::newRow("500x500 square") << QSize(500, 500) << QSize(256, 256);
        QTest::newRow("2560x1000 wide") << QSize(2560, 1000) << QSize(256, 100);
    }
    void fitsTheImageFromTheTopLeft()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, drawn);
        const QImage preview = CurrentArtworkPreview::fitImage(solid(source.width(), source.height(), Qt::red));
        QCOMPARE(preview.size(), QSize(256, 160));
        // A drawn height above 160 is clamped, because rows past the preview's bottom are not
        // there to check.
        const int visibleHeight = std::min(drawn.height(), 160);
        QVERIFY(opaque(preview, 0, 0));
        // The last drawn pixel must be opaque, and the pixel just past each edge must not be,
        // which pins the drawn size exactly.
        QVERIFY(opaque(preview, drawn.width() - 1, visibleHeight - 1));
        if (drawn.width() < 256)
            QVERIFY(!opaque(preview, drawn.width(), 0));
        if (drawn.height() < 160)
            QVERIFY(!opaque(preview, 0, drawn.height()));
    }

    // A PNG's preview is drawn band by band as it is decoded where it can be; the preview must be
    // the one the whole picture gives, whatever the kind of PNG and however it divides into bands.
    void previewOfAFileIsTheWholePicturesPreview_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("banded");
        // The format travels as an int because the column type is int; each row casts it back with
        // QImage::Format.
        const int rgb = QImage::Format_RGB32;
        const int argb = QImage::Format_ARGB32;
        QTest::newRow("screen, RGB") << QSize(1440, 900) << rgb << true;
        QTest::newRow("screen, RGBA") << QSize(1440, 900) << argb << true;
        QTest::newRow("Retina screen, RGB") << QSize(2880, 1800) << rgb << true;
        QTest::newRow("odd height, last band short") << QSize(1001, 901) << rgb << true;
        QTest::newRow("tall, cut below") << QSize(300, 2000) << argb << true;
        QTest::newRow("smaller than the preview") << QSize(100, 70) << rgb << true;
        QTest::newRow("one row") << QSize(640, 1) << rgb << true;
        // Grey, 16-bit and palette PNGs are expected to give NotPlain from PngBands, so previewOf
        // must take the whole-picture path for them.
        QTest::newRow("grey, read whole") << QSize(800, 500) << int(QImage::Format_Grayscale8) << false;
        QTest::newRow("16 bits, read whole") << QSize(800, 500) << int(QImage::Format_RGBA64) << false;
        QTest::newRow("palette, read whole") << QSize(800, 500) << int(QImage::Format_Indexed8) << false;
    }
    void previewOfAFileIsTheWholePicturesPreview()
    {
        QFETCH(QSize, size);
        QFETCH(int, format);
        QFETCH(bool, banded);
        QTemporaryDir dir;
        QImage picture = noise(size, QImage::Format_ARGB32, quint32(size.width() * 7 + size.height()));
        // A palette image is made with threshold dithering; every other format is a plain
        // conversion.
        picture = format == QImage::Format_Indexed8
                      ? picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)
                      : picture.convertToFormat(QImage::Format(format));
        const QString path = written(dir, QStringLiteral("entry.png"), picture);
        QVERIFY(!path.isEmpty());
        const FileHandle file(path.toStdString());

        // Each row comes once, in its band, as Qt's reader gives it.
        const QImage whole(path);
        QVERIFY(!whole.isNull());
        // Counts how often each row index falls inside some band's top..top+count range; every
        // count must end at 1.
        std::vector<int> seen(size_t(size.height()), 0);
        bool rowsAsQtReadsThem = true;
        // The size check accepts the decode only when the reported full size is the picture's own;
        // its bool argument is ignored.
        const PngBands::Result result = PngBands::read(
            file, 64, 2, [size](QSize full, bool) { return full == size; },
            [&](const PngBands::Band& band) {
                for (int row = band.top; row < band.top + band.count; ++row)
                    ++seen[size_t(row)];
                // band.rows may begin at band.first rather than band.top, so each of its rows is
                // compared with Qt's decode at row band.first+row, in the band's own format, over
                // width×4 bytes.
                for (int row = 0; row < band.rows.height(); ++row)
                    rowsAsQtReadsThem = rowsAsQtReadsThem
                                        && std::memcmp(band.rows.constScanLine(row),
                                                       whole.convertToFormat(band.rows.format()).constScanLine(band.first + row),
                                                       size_t(band.rows.width()) * 4) == 0;
            });
        // The band checks only matter when the file was read in bands.
        QCOMPARE(result, banded ? PngBands::Result::Read : PngBands::Result::NotPlain);
        if (banded) {
            QVERIFY(std::all_of(seen.begin(), seen.end(), [](int times) { return times == 1; }));
            QVERIFY(rowsAsQtReadsThem);
        }

        const Picture preview = CurrentArtworkPreview::previewOf(file);
        // A largest difference of 0 means the preview of the file and fitImage of the whole
        // picture agree pixel for pixel.
        QCOMPARE(largestDifference(*preview, CurrentArtworkPreview::fitImage(whole)), 0);
    }

    void aFileThatIsNoWholePictureHasNoPreview_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut inside the rows") << "rows";
        QTest::newRow("cut after the last row") << "end";
        QTest::newRow("a checksum wrong") << "checksum";
        QTest::newRow("not a picture") << "text";
        QTest::newRow("empty") << "empty";
    }
    void aFileThatIsNoWholePictureHasNoPreview()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString path = written(dir, QStringLiteral("entry.png"), noise(QSize(600, 400), QImage::Format_RGB32, 3));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        if (damage == u"rows")
            bytes.truncate(bytes.size() / 2);
        else if (damage == u"end")
            bytes.truncate(bytes.size() - 12); // the end chunk
        else if (damage == u"checksum")
            bytes[bytes.size() - 16] = char(bytes.at(bytes.size() - 16) ^ 0x55); // the last data chunk's checksum
        else if (damage == u"text")
            bytes = "not a picture at all";
        else
            bytes.clear();
        // The damaged bytes replace the file's contents in place: truncate, go back to the start,
        // write.
        QVERIFY(file.resize(0));
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // Every kind of damage must end in MissingObject rather than in a partly drawn preview.
        QVERIFY_THROWS_EXCEPTION(MissingObject, CurrentArtworkPreview::previewOf(FileHandle(path.toStdString())));
        // Qt's own reader refuses the file too, which shows that the damage really breaks the
        // picture.
        QVERIFY(QImage(path).isNull());
    }

    // A logo that fits gets composed, centred on a 90x90 canvas: 60x40 lands at ((90-60)/2,
    // (90-40)/2) = (15, 25), and 120x60 lands at (-15, 15) with its sides cut. A 1x1 logo gives
    // the noLogo picture. The other sizes come back as the same object.
    void placesTheLogo_data()
    {
        QTest::addColumn<QSize>("logo");
        QTest::addColumn<QString>("shown"); // composed, noLogo or itself
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("60x40 centred") << QSize(60, 40) << "composed" << QPoint(15, 25);
        QTest::newRow("120x60 cut at the sides") << QSize(120, 60) << "composed" << QPoint(-15, 15);
        QTest::newRow("1x1 is no logo") << QSize(1, 1) << "noLogo" << QPoint();
        QTest::newRow("1x50 unchanged") << QSize(1, 50) << "itself" << QPoint();
        QTest::newRow("90x90 unchanged") << QSize(90, 90) << "itself" << QPoint();
        QTest::newRow("200x150 unchanged") << QSize(200, 150) << "itself" << QPoint();
    }
    void placesTheLogo()
    {
        QFETCH(QSize, logo);
        QFETCH(QString, shown);
        QFETCH(QPoint, topLeft);
        const Picture picture = makePicture(solid(logo.width(), logo.height(), Qt::blue));
        const Picture noLogo = makePicture(solid(90, 90, Qt::green));
        const Picture result = CurrentArtworkPreview::fitLogo(picture, noLogo);
        if (shown == u"noLogo") {
            // Compares the pointers, so the very same object must come back, not a copy.
            QCOMPARE(result.get(), noLogo.get());
            return;
        }
        if (shown == u"itself") {
            QCOMPARE(result.get(), picture.get());
            return;
        }
        QCOMPARE(result->size(), QSize(90, 90));
        // Clipping to the canvas keeps both checked corners inside it when the logo overhangs.
        const QRect placed = QRect(topLeft, logo).intersected(QRect(0, 0, 90, 90));
        QCOMPARE(result->pixelColor(placed.topLeft()), QColor(Qt::blue));
        QCOMPARE(result->pixelColor(placed.bottomRight()), QColor(Qt::blue));
        // The grey fills the canvas around the logo.
        const QColor grey(232, 232, 232);
        if (placed.left() > 0)
            QCOMPARE(result->pixelColor(placed.left() - 1, placed.top()), grey);
        if (placed.top() > 0)
            QCOMPARE(result->pixelColor(placed.left(), placed.top() - 1), grey);
        // In both composed rows the logo ends above the canvas's last row, so the row below it
        // always exists.
        QCOMPARE(result->pixelColor(placed.left(), placed.bottom() + 1), grey);
    }
};

QTEST_GUILESS_MAIN(CurrentArtworkPreviewTest)
#include "CurrentArtworkPreviewTest.moc"
