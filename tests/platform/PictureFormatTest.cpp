// System files keep their names whatever their format, so a picture is read by what it holds,
// not by its name: the reader is told the format from the first bytes where they are known, and
// recognises the rest by content.

#include "support/TestFiles.h"

#include "platform/FileHandle.h"
#include "platform/Picture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class PictureFormatTest : public QObject {
    Q_OBJECT

private slots:
    void readsByContentNotByName_data();
    void readsByContentNotByName();
};

void PictureFormatTest::readsByContentNotByName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // invalid: no picture

    QImage image(37, 21, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    const QByteArray png = encodedImage(image, "png");
    QTest::newRow("PNG") << png << QStringLiteral("a.png") << image.size();
    QTest::newRow("PNG named .jpg") << png << QStringLiteral("DefaultDesktop.jpg") << image.size();
    QTest::newRow("JPEG named .png") << encodedImage(image, "jpeg") << QStringLiteral("272-2.png") << image.size();
    QTest::newRow("TIFF named .png") << encodedImage(image, "tiff") << QStringLiteral("b.png") << image.size();
    QTest::newRow("BMP, recognised by the reader") << encodedImage(image, "bmp") << QStringLiteral("c.tif") << image.size();
    QTest::newRow("PNG cut short") << png.left(png.size() / 2) << QStringLiteral("d.png") << QSize();
    QTest::newRow("JPEG signature, then nothing") << QByteArray("\xff\xd8\xff") << QStringLiteral("e.jpg") << QSize();
    QTest::newRow("not a picture") << QByteArray("just some text\n") << QStringLiteral("f.png") << QSize();
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("g.png") << QSize();
}

void PictureFormatTest::readsByContentNotByName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QSize, size);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const Picture picture = openPicture(FileHandle(QFile::encodeName(file.fileName()).toStdString()));
    if (!size.isValid()) {
        QVERIFY(!picture);
        return;
    }
    QVERIFY(picture);
    QCOMPARE(picture->size(), size);
    QVERIFY(qAbs(QColor(picture->pixel(5, 5)).green() - 200) <= 4); // JPEG is lossy
}

QTEST_GUILESS_MAIN(PictureFormatTest)
#include "PictureFormatTest.moc"
