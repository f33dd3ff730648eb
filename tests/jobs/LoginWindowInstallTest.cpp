// The login-window mock-up against what the install job then writes, through the real window on
// the systems whose image is fitted to the screen: its "New" background is the installed
// picture, and after the install its "Current" shows that picture too.

#include "JobWorld.h"

#include "support/DrainEvents.h"
#include "support/TestFiles.h"
#include "support/UriListDrop.h"
#include "support/WindowIdle.h"

#include "artwork/LoginSceneSource.h"
#include "artwork/LoginWindowMockup.h"
#include "ui/ImageWell.h"
#include "ui/LoginWindowPreview.h"
#include "ui/MainWin.h"

#include <QPushButton>
#include <QTest>
#include <cmath>

namespace {

constexpr QSize kScreen(1440, 900);

// Upright, so the fitting cuts a band from its middle; every row differs, so a band off by more
// than a few rows shows.
QImage upright()
{
    const QSize size(1000, 2000);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(y * 255 / size.height(), int(128 + 100 * std::sin(y / 25.0)), x * 200 / size.width()));
    return image;
}

// The mean difference of all channels over the region, 0 to 255.
double meanDifference(const QImage& a, const QImage& b, const QRect& region)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * region.width() * region.height());
}

// What the system shows after the install: the texture, or the art file's image entry.
QImage installedPicture(const JobWorld& world)
{
    const Generation& g = world.generation();
    if (!g.usesArtFile())
        return QImage(world.systemFile(0));
    const Unpacked after(world.systemFile(0));
    return after.isValid() ? QImage(after.path(g.previewEntry)) : QImage();
}

LoginWindowPreview* openPreview(MainWin& window)
{
    window.PreviewLoginWindowMenu_Action();
    return LoginWindowPreview::openWindow();
}

} // namespace

class LoginWindowInstallTest : public QObject {
    Q_OBJECT

private slots:
    void init() { LoginSceneSource::forgetFittedPictures(); }

    void theNewBackgroundIsWhatTheInstallWrites_data()
    {
        addVersionColumn();
        QTest::addColumn<double>("noise"); // the mean difference a JPEG entry may add
        QTest::newRow("10.7") << QStringLiteral("10.7") << 0.0;
        QTest::newRow("10.7.4") << QStringLiteral("10.7.4") << 3.0;
        QTest::newRow("10.8") << QStringLiteral("10.8") << 3.0;
    }
    void theNewBackgroundIsWhatTheInstallWrites()
    {
        QFETCH(QString, version);
        QFETCH(double, noise);
        JobWorld world(version);
        QVERIFY(world.isValid());
        MainWin& window = world.window();
        const QString path = world.scene().scratch(QStringLiteral("pictures/upright.jpg"));
        QVERIFY(writeFile(path, encodedImage(upright(), "JPEG")));
        QVERIFY(dropUriList(window.IWNew(), fileUri(QFile::encodeName(path)) + "\r\n").dropAccepted);
        drainEvents();
        QVERIFY(waitUntilIdle(&window));

        LoginWindowPreview* preview = openPreview(window);
        QVERIFY(preview);
        QCOMPARE(preview->showing(), LoginSceneSource::Showing::New);
        const LoginScene scene = preview->fullScene();
        QCOMPARE(scene.background.size(), kScreen);
        // The mock-up shows that background wherever the panel leaves the screen free.
        const QRect top(0, 0, kScreen.width(), kScreen.height() / 8);
        QCOMPARE(preview->fullMockup().copy(top).convertToFormat(QImage::Format_RGB32),
                 scene.background.copy(top).convertToFormat(QImage::Format_RGB32));
        // The smaller copy on the screen, scaled back up, is the same picture.
        const QImage shownUp = preview->shownMockup().scaled(kScreen, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(meanDifference(shownUp, scene.background, top.adjusted(0, 0, 0, -4)) < 6);

        // Left open through the install, the window follows it: what was new is now current.
        const QPoint placed = preview->pos();
        QVERIFY(world.click(window.SetButton()));
        QCOMPARE(world.platform().dialogs.messages, QStringList());
        const QImage installed = installedPicture(world);
        QCOMPARE(installed.size(), kScreen);
        const double mean = meanDifference(installed, scene.background, QRect(QPoint(), kScreen));
        QVERIFY2(mean <= noise, qPrintable(QString::number(mean)));
        QCOMPARE(LoginWindowPreview::openWindow(), preview);
        QCOMPARE(preview->pos(), placed);
        QCOMPARE(preview->showing(), LoginSceneSource::Showing::Current);
        QVERIFY(!preview->NewButton()->isEnabled());
        QVERIFY(meanDifference(preview->fullScene().background, installed, QRect(QPoint(), kScreen)) < 0.01);
        preview->close();

        // Opened again, it shows the installed artwork as current.
        preview = openPreview(window);
        QVERIFY(preview);
        QCOMPARE(preview->showing(), LoginSceneSource::Showing::Current);
        QVERIFY(meanDifference(preview->fullScene().background, installed, QRect(QPoint(), kScreen)) < 0.01);

        // A drop while it is open shows the dropped picture at once.
        QVERIFY(dropUriList(window.IWNew(), fileUri(QFile::encodeName(path)) + "\r\n").dropAccepted);
        drainEvents();
        QVERIFY(waitUntilIdle(&window));
        QCOMPARE(LoginWindowPreview::openWindow(), preview);
        QCOMPARE(preview->showing(), LoginSceneSource::Showing::New);
        QVERIFY(preview->NewButton()->isEnabled());
        QVERIFY(meanDifference(preview->fullScene().background, scene.background, QRect(QPoint(), kScreen)) < 0.01);
    }
};

QTEST_MAIN(LoginWindowInstallTest)
#include "LoginWindowInstallTest.moc"
