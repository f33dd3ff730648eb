// The whole-picture read through Qt's own readers, which the program uses for what it shows
// while it starts, before the picture module is loaded: it must refuse what the module refuses.

#include "platform/FileHandle.h"
#include "platform/Picture.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Left half red (200, 30, 40), right half blue (20, 60, 220), with the top-left pixel fully
// transparent; for 64 by 32, the test samples x 8 and x 56 on either side of x 32.
QImage twoColours(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(qRgba(200, 30, 40, 255));
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(20, 60, 220, 255));
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return image;
}

// A JPEG with an application segment that holds a whole small JPEG of its own, end marker and
// all, as a camera's thumbnail does.
QByteArray withThumbnailSegment(const QByteArray& jpeg)
{
    const QByteArray thumbnail = encodedImage(QImage(8, 8, QImage::Format_RGB32), "jpeg");
    // An APP1 marker followed by a big-endian two-byte length that counts itself, hence the size
    // plus 2: a 600-byte thumbnail gives 602.
    QByteArray segment("\xFF\xE1", 2);
    QByteArray length(2, '\0');
    qToBigEndian<quint16>(quint16(thumbnail.size() + 2), length.data());
    segment += length + thumbnail;
    // The segment goes right after the two-byte start-of-image marker, ahead of the rest of the
    // outer JPEG.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace

class QtPictureReadTest : public QObject {
    Q_OBJECT

private slots:
    // init runs before each row; all rows share m_dir and overwrite the same file in it.
    void init() { QVERIFY(m_dir.isValid()); }

    void readsOrRefuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        const QImage image = twoColours({64, 32});
        const QByteArray jpeg = encodedImage(image, "jpeg");
        const QByteArray png = encodedImage(image, "png");
        const QByteArray thumbnailed = withThumbnailSegment(jpeg);
        QByteArray hugePng = png;
        // The PNG header keeps the width at byte 16 and the height at byte 20 (an 8-byte
        // signature, then the length and type of IHDR).
        qToBigEndian<quint32>(64000, hugePng.data() + 16);
        qToBigEndian<quint32>(64000, hugePng.data() + 20);
        QByteArray corruptPng = png;
        // Flips bits in every fifth byte from offset 60 to 20 bytes before the end, leaving the
        // header and the tail intact.
        for (qsizetype i = 60; i < corruptPng.size() - 20; i += 5)
            corruptPng[i] = char(corruptPng[i] ^ 0x5A);

        QTest::newRow("jpeg") << jpeg << true;
        QTest::newRow("jpeg with bytes after its end") << jpeg + QByteArray(100, 'x') << true;
        QTest::newRow("jpeg with a thumbnail") << thumbnailed << true;
        QTest::newRow("png") << png << true;
        QTest::newRow("tiff") << encodedImage(image, "tiff") << true;
        QTest::newRow("bmp, by its content") << encodedImage(image, "bmp") << true;
        QTest::newRow("jpeg cut short") << jpeg.left(jpeg.size() * 2 / 3) << false;
        QTest::newRow("jpeg with a thumbnail, cut short") << thumbnailed.left(thumbnailed.size() - 40) << false;
        QTest::newRow("jpeg signature only") << QByteArray("\xFF\xD8\xFF") << false;
        QTest::newRow("png cut short") << png.left(png.size() / 2) << false;
        QTest::newRow("png damaged") << corruptPng << false;
        QTest::newRow("png claiming 64000 x 64000") << hugePng << false;
        QTest::newRow("photoshop") << QByteArray("8BPS\0\1", 6) + QByteArray(40, '\0') << false;
        QTest::newRow("text") << QByteArray("not a picture\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void readsOrRefuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        // Every row is written as picture.png, so a BMP or JPEG is read by its content, not by its
        // name.
        const QString path = m_dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(writeFile(path, bytes));
        const Picture picture = readPictureWithQt(FileHandle(std::filesystem::path(path.toStdString())));
        QCOMPARE(bool(picture), read);
        if (!read)
            return;
        // Each picture that reads must keep its size and colours; the tolerance of 6 allows for
        // JPEG loss.
        QCOMPARE(picture->size(), QSize(64, 32));
        QVERIFY(qAbs(qRed(picture->pixel(8, 16)) - 200) <= 6);
        QVERIFY(qAbs(qBlue(picture->pixel(56, 16)) - 220) <= 6);
    }

    void unresolvedHandleIsMissing()
    {
        // A default FileHandle refers to no file, and the read must throw rather than return an
        // empty picture.
        QVERIFY_THROWS_EXCEPTION(std::exception, readPictureWithQt(FileHandle()));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(QtPictureReadTest)
#include "QtPictureReadTest.moc"
