/*
 * Computes a schematic login window in target pixels. Every place is worked out in points (the
 * screen divided by the scale) and then multiplied by the scale. Leopard and Snow Leopard get a
 * centred panel; every other code, unknown ones included, gets the user list.
 */
#include "LoginPanelLayout.h"

#include "app/SystemCode.h"

namespace {

constexpr QSize kRetina(2560, 1600);
constexpr qreal kLogoSide = 90;

// 10.5 and 10.6: a framed panel in the middle of the screen, the logo at its top.
constexpr QSizeF kPanel(460, 320);
constexpr qreal kPanelLogoTop = 20;
constexpr qreal kFieldLeft = 150;
constexpr QSizeF kPanelField(250, 22);
constexpr qreal kNameTop = 140;
constexpr qreal kPasswordTop = 176;
constexpr qreal kButtonHeight = 24;
constexpr qreal kButtonMargin = 20;

// 10.7 and later: no frame; the logo high in the middle, the chosen user below it.
constexpr qreal kLogoCentreHeight = 0.22; // of the screen's height
constexpr qreal kTileTopHeight = 0.42;
constexpr qreal kTileSide = 96;
constexpr QSizeF kUserField(200, 26);
constexpr qreal kRoundButton = 40;
constexpr qreal kRoundButtonSpacing = 90;
constexpr qreal kRoundButtonsFromBottom = 100;

QRectF centredAt(QPointF centre, QSizeF size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

QRectF scaled(const QRectF& points, qreal scale)
{
    // Scales the corner as well as the size, so a layout made in points lands at the same place in
    // pixels.
    return QRectF(points.topLeft() * scale, points.size() * scale);
}

} // namespace

qreal LoginPanelLayout::scaleFor(QSize screen)
{
    // Both sides must reach the threshold: 2880 x 1800 gives 2, but 2560 x 1440 gives 1.
    return screen.width() >= kRetina.width() && screen.height() >= kRetina.height() ? 2 : 1;
}

LoginPanelLayout LoginPanelLayout::forSystem(qint32 code, QSize screen)
{
    LoginPanelLayout layout;
    layout.scale = scaleFor(screen);
    const qreal s = layout.scale;
    // E.g. 2560 x 1600 at scale 2 gives 1280 x 800 points, so centre is 640.
    const QSizeF points = QSizeF(screen) / s;
    const qreal centre = points.width() / 2;
    if (code == SystemCode::Leopard || code == SystemCode::SnowLeopard) {
        layout.kind = Kind::Panel;
        // At 1280 x 800 points the panel spans 410 to 870 across and 240 to 560 down.
        const QRectF panel = centredAt(QPointF(centre, points.height() / 2), kPanel);
        layout.panel = scaled(panel, s);
        layout.logoPlace = scaled(QRectF(centre - kLogoSide / 2, panel.top() + kPanelLogoTop, kLogoSide, kLogoSide), s);
        // In that example the fields start at x 560, the name at y 380 and the password at y 416.
        const qreal fieldLeft = panel.left() + kFieldLeft;
        layout.fields = {
            {scaled(QRectF(QPointF(fieldLeft, panel.top() + kNameTop), kPanelField), s), QStringLiteral("Name")},
            {scaled(QRectF(QPointF(fieldLeft, panel.top() + kPasswordTop), kPanelField), s), QStringLiteral("Password")},
        };
        // 560 - 20 - 24 = 516: Restart at 430, Shut Down at 520, and Log In flush right at 770.
        const qreal buttonTop = panel.bottom() - kButtonMargin - kButtonHeight;
        layout.buttons = {
            {scaled(QRectF(panel.left() + kButtonMargin, buttonTop, 80, kButtonHeight), s), QStringLiteral("Restart")},
            {scaled(QRectF(panel.left() + kButtonMargin + 90, buttonTop, 96, kButtonHeight), s), QStringLiteral("Shut Down")},
            {scaled(QRectF(panel.right() - kButtonMargin - 80, buttonTop, 80, kButtonHeight), s), QStringLiteral("Log In")},
        };
        return layout;
    }
    layout.kind = Kind::UserList;
    // At 800 points high, the logo is centred at y 176.
    layout.logoPlace = scaled(centredAt(QPointF(centre, points.height() * kLogoCentreHeight), {kLogoSide, kLogoSide}), s);
    // The tile spans y 336 to 432, so the name line starts at 438 and the password field at 466.
    const QRectF tile(centre - kTileSide / 2, points.height() * kTileTopHeight, kTileSide, kTileSide);
    layout.userTiles = {scaled(tile, s)};
    layout.userNames = {scaled(QRectF(centre - kUserField.width() / 2, tile.bottom() + 6, kUserField.width(), 20), s)};
    layout.fields = {{scaled(QRectF(QPointF(centre - kUserField.width() / 2, tile.bottom() + 34), kUserField), s),
                      QStringLiteral("Password")}};
    const qreal buttonsCentre = points.height() - kRoundButtonsFromBottom;
    const QStringList names{QStringLiteral("Sleep"), QStringLiteral("Restart"), QStringLiteral("Shut Down")};
    for (int i = 0; i < names.size(); ++i) {
        // i - 1 runs from -1 to 1, which centres the three buttons at centre - 90, centre and
        // centre + 90 (550, 640 and 730 in the example), 100 points above the bottom.
        const QPointF at(centre + (i - 1) * kRoundButtonSpacing, buttonsCentre);
        layout.buttons.append({scaled(centredAt(at, {kRoundButton, kRoundButton}), s), names.at(i)});
    }
    return layout;
}
