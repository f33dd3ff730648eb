/*
 * Draws a schematic login window over a scene's background, at any output size. render first
 * paints the background across the whole output image. It then scales the painter from the
 * screen's pixels to the output size, so every rectangle, pen width and font size from
 * LoginPanelLayout is given in screen pixels. The layout's kind chooses between two styles: a
 * panel with labelled fields and buttons, or a user list with tiles, rounded fields and round
 * buttons. The logo is drawn last, on top, at the rectangle logoRect derives from the same layout.
 */
#include "LoginWindowMockup.h"

#include "LoginPanelLayout.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kUnreadable(64, 64, 64);
const QColor kPanelFill(236, 236, 236, 235);
const QColor kPanelEdge(150, 150, 150);
const QColor kFieldFill(255, 255, 255);
const QColor kFieldEdge(160, 160, 160);
const QColor kPanelText(60, 60, 60);
const QColor kPlaceholderText(150, 150, 150);
const QColor kOnScreenText(255, 255, 255);
const QColor kTileFill(255, 255, 255, 60);
const QColor kSilhouette(255, 255, 255, 150);
const QColor kRoundButtonFill(0, 0, 0, 90);

// A logo shows only when there is a picture, it has pixels, and it is not 1 x 1. A 1 x 1 picture
// counts as no logo, so logoRect returns an empty rectangle and render draws nothing.
bool showsLogo(const Picture& logo)
{
    return logo && !logo->isNull() && logo->size() != QSize(1, 1);
}

// The pixel size is the point size times the layout's scale, rounded: at scale 2, 13 points become
// 26 pixels. The sans-serif style hint lets Qt's font matching pick a substitute when the named
// family is absent.
QFont font(qreal scale, qreal points, bool bold = false)
{
    QFont result(QStringLiteral("Lucida Grande"));
    result.setStyleHint(QFont::SansSerif);
    result.setPixelSize(qRound(points * scale));
    result.setBold(bold);
    return result;
}

// Leaves the pen and brush set for the field, so each caller sets the text pen again after calling
// it.
void drawField(QPainter& painter, const QRectF& box, qreal radius, qreal scale)
{
    painter.setPen(QPen(kFieldEdge, scale));
    painter.setBrush(kFieldFill);
    painter.drawRoundedRect(box, radius, radius);
}

// The panel's corners have radius 10, fields 3 and buttons 6, all times the scale. Each label is
// right-aligned in the span from the panel's left edge to 10 scaled pixels before its field, with
// a colon added.
void drawPanel(QPainter& painter, const LoginPanelLayout& layout)
{
    const qreal s = layout.scale;
    painter.setPen(QPen(kPanelEdge, s));
    painter.setBrush(kPanelFill);
    painter.drawRoundedRect(layout.panel, 10 * s, 10 * s);
    painter.setFont(font(s, 13));
    for (const LoginPanelLayout::Field& field : layout.fields) {
        drawField(painter, field.box, 3 * s, s);
        painter.setPen(kPanelText);
        const QRectF label(layout.panel.left(), field.box.top(), field.box.left() - layout.panel.left() - 10 * s,
                           field.box.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, field.label + QLatin1Char(':'));
    }
    for (const LoginPanelLayout::Button& button : layout.buttons) {
        drawField(painter, button.box, 6 * s, s);
        painter.setPen(kPanelText);
        painter.drawText(button.box, Qt::AlignCenter, button.text);
    }
}

// Tiles, names, fields and buttons come from separate lists in the layout and are drawn in that
// order, each list with its own font. Every name shows the fixed word User.
void drawUserList(QPainter& painter, const LoginPanelLayout& layout)
{
    const qreal s = layout.scale;
    for (const QRectF& tile : layout.userTiles) {
        painter.setPen(QPen(kOnScreenText, 2 * s));
        painter.setBrush(kTileFill);
        painter.drawRoundedRect(tile, 8 * s, 8 * s);
        // A head and shoulders, so the tile reads as a person.
        painter.setPen(Qt::NoPen);
        painter.setBrush(kSilhouette);
        // Head and shoulders are proportioned to the tile's width. For a 100-pixel tile, the head
        // is a circle of radius 17 centred 38 below the top, and the shoulders an ellipse 32 by 26
        // centred 5 above the bottom.
        const qreal side = tile.width();
        painter.drawEllipse(QPointF(tile.center().x(), tile.top() + side * 0.38), side * 0.17, side * 0.17);
        QPainterPath shoulders;
        shoulders.addEllipse(QPointF(tile.center().x(), tile.bottom() - side * 0.05), side * 0.32, side * 0.26);
        // The shoulders ellipse reaches 21 pixels below a 100-pixel tile, so it is cut to the
        // tile's own rounded outline before it is drawn.
        QPainterPath inside;
        inside.addRoundedRect(tile, 8 * s, 8 * s);
        painter.drawPath(shoulders.intersected(inside));
    }
    painter.setFont(font(s, 14, true));
    painter.setPen(kOnScreenText);
    for (const QRectF& name : layout.userNames)
        painter.drawText(name, Qt::AlignCenter, QStringLiteral("User"));
    painter.setFont(font(s, 13));
    for (const LoginPanelLayout::Field& field : layout.fields) {
        // A radius of half the height rounds the field's ends fully. Its label is drawn inside it
        // as placeholder text, 12 scaled pixels from the left, not beside it as in the panel.
        drawField(painter, field.box, field.box.height() / 2, s);
        painter.setPen(kPlaceholderText);
        painter.drawText(field.box.adjusted(12 * s, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, field.label);
    }
    painter.setFont(font(s, 12));
    for (const LoginPanelLayout::Button& button : layout.buttons) {
        painter.setPen(QPen(kOnScreenText, 1.5 * s));
        painter.setBrush(kRoundButtonFill);
        painter.drawEllipse(button.box);
        painter.setPen(kOnScreenText);
        // The caption goes in a 120 by 18 box centred under the button and 4 scaled pixels below
        // it, so text wider than the button still centres on it.
        const QRectF text(button.box.center().x() - 60 * s, button.box.bottom() + 4 * s, 120 * s, 18 * s);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop, button.text);
    }
}

} // namespace

// Uses the same layout as render, so the rectangle is in screen pixels: the logo's own size times
// the layout scale, centred on the logo place and rounded. Example: a 90 x 90 logo at scale 2
// becomes 180 x 180; with the place centred at (640, 300), its top-left is (550, 210).
QRect LoginWindowMockup::logoRect(const LoginScene& scene)
{
    if (!showsLogo(scene.logo))
        return {};
    const LoginPanelLayout layout = LoginPanelLayout::forSystem(scene.code, scene.screen);
    const QSize size = (QSizeF(scene.logo->size()) * layout.scale).toSize();
    const QPointF centre = layout.logoPlace.center();
    const QPoint topLeft(qRound(centre.x() - size.width() / 2.0), qRound(centre.y() - size.height() / 2.0));
    return QRect(topLeft, size);
}

QImage LoginWindowMockup::render(const LoginScene& scene, QSize size)
{
    // Either branch below paints the whole image before anything else is drawn on it.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (scene.background.isNull())
        painter.fillRect(image.rect(), kUnreadable);
    else
        painter.drawImage(image.rect(), scene.background);
    // The scale is set only after the background, so the background is drawn in output pixels and
    // everything after it in screen pixels. Example: a 1440 x 900 screen rendered at 360 x 225 is
    // scaled by 0.25 both ways.
    painter.scale(qreal(size.width()) / scene.screen.width(), qreal(size.height()) / scene.screen.height());
    // Antialiasing is turned on only for the vector drawing and text that follow the background.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const LoginPanelLayout layout = LoginPanelLayout::forSystem(scene.code, scene.screen);
    if (layout.kind == LoginPanelLayout::Kind::Panel)
        drawPanel(painter, layout);
    else
        drawUserList(painter, layout);
    // The logo goes over the panel; an empty rectangle means no logo shows.
    if (const QRect logo = logoRect(scene); !logo.isEmpty())
        painter.drawImage(logo, *scene.logo);
    painter.end();
    return image;
}
