// The login-window mock-up without any window: where each generation's panel puts the logo, that
// the logo keeps its alpha there, and that the background shows unchanged around the panel.

#include "app/SystemCode.h"
#include "artwork/LoginPanelLayout.h"
#include "artwork/LoginWindowMockup.h"

#include <QPainter>
#include <QTest>

namespace {

// Four quadrants of different colour and alpha, so that both where the logo lands and how it
// is blended show in a few pixels.
struct Quadrant {
    QRgb colour;
    int alpha;
};
const Quadrant kQuadrants[4]{{qRgb(255, 0, 0), 255}, {qRgb(0, 255, 0), 128}, {qRgb(0, 0, 255), 0}, {qRgb(255, 255, 0), 64}};
constexpr QSize kLogo(60, 40);

QImage quadrantLogo()
{
    QImage logo(kLogo, QImage::Format_ARGB32);
    for (int y = 0; y < kLogo.height(); ++y)
        for (int x = 0; x < kLogo.width(); ++x) {
            const Quadrant& q = kQuadrants[(y >= kLogo.height() / 2) * 2 + (x >= kLogo.width() / 2)];
            logo.setPixel(x, y, qRgba(qRed(q.colour), qGreen(q.colour), qBlue(q.colour), q.alpha));
        }
    return logo;
}

// A background whose every pixel differs from its neighbours, so a shifted copy would show.
QImage background(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 251, y % 241, (x + y) % 239));
    return image;
}

int blended(int over, int under, int alpha)
{
    return (over * alpha + under * (255 - alpha) + 127) / 255;
}

int difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

LoginScene sceneFor(qint32 code, QSize screen, Picture logo)
{
    return LoginScene{code, screen, background(screen), std::move(logo)};
}

void addGenerations()
{
    QTest::addColumn<qint32>("code");
    QTest::addColumn<QSize>("screen");
    for (const qint32 code : {SystemCode::Leopard, SystemCode::SnowLeopard, SystemCode::Lion, SystemCode::Lion74,
                              SystemCode::MountainLion})
        for (const QSize screen : {QSize(1024, 768), QSize(1440, 900), QSize(2880, 1800)})
            QTest::addRow("%d at %dx%d", code, screen.width(), screen.height()) << code << screen;
}

} // namespace

class LoginWindowMockupTest : public QObject {
    Q_OBJECT

private slots:
    // The panel's parts lie on the screen without overlapping; the logo place is at the top of
    // the 10.5/10.6 panel, and above the chosen user on the 10.7/10.8 user list.
    void eachGenerationHasItsPanel_data() { addGenerations(); }
    void eachGenerationHasItsPanel()
    {
        QFETCH(qint32, code);
        QFETCH(QSize, screen);
        const LoginPanelLayout layout = LoginPanelLayout::forSystem(code, screen);
        const QRectF whole{QPointF(), QSizeF(screen)};
        const bool panel = code == SystemCode::Leopard || code == SystemCode::SnowLeopard;
        QCOMPARE(layout.kind, panel ? LoginPanelLayout::Kind::Panel : LoginPanelLayout::Kind::UserList);
        QCOMPARE(layout.scale, screen.width() >= 2560 ? 2.0 : 1.0);
        QCOMPARE(layout.logoPlace.size(), QSizeF(90, 90) * layout.scale);
        QCOMPARE(layout.logoPlace.center().x(), screen.width() / 2.0);
        QVERIFY(whole.contains(layout.logoPlace));
        QVERIFY(!layout.fields.isEmpty());
        QCOMPARE(layout.fields.last().label, QStringLiteral("Password"));
        for (const auto& field : layout.fields) {
            QVERIFY(field.box.top() > layout.logoPlace.bottom());
            QVERIFY(whole.contains(field.box));
        }
        for (const auto& button : layout.buttons) {
            QVERIFY(whole.contains(button.box));
            QVERIFY(button.box.top() > layout.fields.last().box.bottom());
        }
        if (panel) {
            QCOMPARE(layout.fields.first().label, QStringLiteral("Name"));
            QVERIFY(layout.panel.contains(layout.logoPlace));
            for (const auto& field : layout.fields)
                QVERIFY(layout.panel.contains(field.box));
        } else {
            QVERIFY(layout.panel.isEmpty());
            QCOMPARE(layout.userTiles.size(), 1);
            QVERIFY(layout.userTiles.first().top() > layout.logoPlace.bottom());
            QVERIFY(layout.fields.first().box.top() > layout.userTiles.first().bottom());
        }
    }

    void theLogoSitsAtTheLogoPlaceWithItsAlpha_data() { addGenerations(); }
    void theLogoSitsAtTheLogoPlaceWithItsAlpha()
    {
        QFETCH(qint32, code);
        QFETCH(QSize, screen);
        const QImage logo = quadrantLogo();
        const LoginScene with = sceneFor(code, screen, makePicture(logo));
        const QImage drawn = LoginWindowMockup::render(with, screen);
        const QImage under = LoginWindowMockup::render(sceneFor(code, screen, {}), screen);
        QCOMPARE(drawn.size(), screen);

        const LoginPanelLayout layout = LoginPanelLayout::forSystem(code, screen);
        const QRect place = LoginWindowMockup::logoRect(with);
        QCOMPARE(place.size(), kLogo * int(layout.scale));
        QVERIFY(std::abs(place.center().x() + 0.5 - layout.logoPlace.center().x()) <= 1);
        QVERIFY(std::abs(place.center().y() + 0.5 - layout.logoPlace.center().y()) <= 1);

        // The middle of each quadrant, away from the edges a scaled logo blurs.
        for (int i = 0; i < 4; ++i) {
            const QPoint inLogo((i % 2) * kLogo.width() / 2 + kLogo.width() / 4, (i / 2) * kLogo.height() / 2 + kLogo.height() / 4);
            const QPoint at = place.topLeft() + inLogo * int(layout.scale);
            const QRgb below = under.pixel(at);
            const Quadrant& q = kQuadrants[i];
            const QRgb expected = qRgb(blended(qRed(q.colour), qRed(below), q.alpha),
                                       blended(qGreen(q.colour), qGreen(below), q.alpha),
                                       blended(qBlue(q.colour), qBlue(below), q.alpha));
            QVERIFY2(difference(drawn.pixel(at), expected) <= 2, qPrintable(QStringLiteral("quadrant %1").arg(i)));
        }
        // Nothing of the logo outside its rectangle.
        for (const QPoint outside : {place.topLeft() - QPoint(2, 2), place.bottomRight() + QPoint(2, 2)})
            QCOMPARE(drawn.pixel(outside), under.pixel(outside));
    }

    // "No logo" is the one transparent pixel the no-logo job installs: nothing is drawn.
    void aOnePixelLogoShowsNoLogo()
    {
        QImage pixel(1, 1, QImage::Format_ARGB32);
        pixel.fill(Qt::transparent);
        const LoginScene scene = sceneFor(SystemCode::MountainLion, QSize(1440, 900), makePicture(pixel));
        QVERIFY(LoginWindowMockup::logoRect(scene).isEmpty());
        QCOMPARE(LoginWindowMockup::render(scene, scene.screen),
                 LoginWindowMockup::render(sceneFor(SystemCode::MountainLion, QSize(1440, 900), {}), scene.screen));
    }

    // Away from the panel the screen shows the background pixel for pixel, at full size, and
    // as it was given at a smaller size.
    void theBackgroundShowsUnchangedAroundThePanel_data()
    {
        QTest::addColumn<qint32>("code");
        QTest::addColumn<QSize>("size");
        QTest::newRow("10.6 full") << SystemCode::SnowLeopard << QSize(1440, 900);
        QTest::newRow("10.8 full") << SystemCode::MountainLion << QSize(1440, 900);
        QTest::newRow("10.8 shown smaller") << SystemCode::MountainLion << QSize(720, 450);
    }
    void theBackgroundShowsUnchangedAroundThePanel()
    {
        QFETCH(qint32, code);
        QFETCH(QSize, size);
        const QSize screen(1440, 900);
        LoginScene scene = sceneFor(code, screen, makePicture(quadrantLogo()));
        scene.background = background(size);
        const QImage drawn = LoginWindowMockup::render(scene, size).convertToFormat(QImage::Format_RGB32);
        // The top eighth of the screen holds nothing but the background on both generations.
        const QRect strip(0, 0, size.width(), size.height() / 8);
        QCOMPARE(drawn.copy(strip), scene.background.copy(strip));
    }

    void anUnreadableBackgroundIsPlainGrey()
    {
        LoginScene scene{SystemCode::Lion, QSize(1440, 900), QImage(), {}};
        const QImage drawn = LoginWindowMockup::render(scene, scene.screen);
        QCOMPARE(drawn.pixelColor(5, 5), QColor(64, 64, 64));
    }
};

QTEST_MAIN(LoginWindowMockupTest)
#include "LoginWindowMockupTest.moc"
