#include "artwork/CurrentArtworkPreview.h"

#include <QTest>

namespace {

// A picture of one colour, so the preview's drawn area can be told from what was left empty.
QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

bool opaque(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 255;
}

} // namespace

class CurrentArtworkPreviewTest : public QObject {
    Q_OBJECT

private slots:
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
        const int visibleHeight = std::min(drawn.height(), 160);
        QVERIFY(opaque(preview, 0, 0));
        QVERIFY(opaque(preview, drawn.width() - 1, visibleHeight - 1));
        if (drawn.width() < 256)
            QVERIFY(!opaque(preview, drawn.width(), 0));
        if (drawn.height() < 160)
            QVERIFY(!opaque(preview, 0, drawn.height()));
    }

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
            QCOMPARE(result.get(), noLogo.get());
            return;
        }
        if (shown == u"itself") {
            QCOMPARE(result.get(), picture.get());
            return;
        }
        QCOMPARE(result->size(), QSize(90, 90));
        const QRect placed = QRect(topLeft, logo).intersected(QRect(0, 0, 90, 90));
        QCOMPARE(result->pixelColor(placed.topLeft()), QColor(Qt::blue));
        QCOMPARE(result->pixelColor(placed.bottomRight()), QColor(Qt::blue));
        const QColor grey(232, 232, 232);
        if (placed.left() > 0)
            QCOMPARE(result->pixelColor(placed.left() - 1, placed.top()), grey);
        if (placed.top() > 0)
            QCOMPARE(result->pixelColor(placed.left(), placed.top() - 1), grey);
        QCOMPARE(result->pixelColor(placed.left(), placed.bottom() + 1), grey);
    }
};

QTEST_GUILESS_MAIN(CurrentArtworkPreviewTest)
#include "CurrentArtworkPreviewTest.moc"
