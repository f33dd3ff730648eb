/*
 * Paints the placeholders, the small mark, the About backdrop and the program icon with QPainter,
 * each function building a fresh QImage and returning it by value. The functions share only the
 * constant colours and three helpers. Each drawing function calls prepare on its painter first,
 * uses uiFont for text and uses dashedPen for dotted frames, so all of them render with one setup.
 * Every size is fixed except programIcon's, which draws on a 64-unit grid scaled to the size asked
 * for. The grain in aboutBackground comes from a generator with a fixed seed, so each run draws
 * the same pattern.
 */
#include "BuiltInPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

namespace {
// The logo wells sit on a mat of this grey; the placeholders must blend into it.
const QColor kLogoMat(232, 232, 232);
// Ink for icons and captions. The line colour below is lighter, so dashed frames stay behind what
// they surround.
const QColor kPlaceholderInk(128, 132, 138);
const QColor kPlaceholderLine(172, 176, 182);

// The pixel size is rounded because setPixelSize takes an int, so uiFont(12.4) gives 12 px. The
// second family is used where the first is missing.
QFont uiFont(qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    // Hinting differs between machines; without it every build draws the same pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPen dashedPen(const QColor& color, qreal width)
{
    QPen pen(color, width);
    pen.setDashPattern({4.0, 3.0});
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// A new QPainter starts without these hints, so without this call edges, text and scaled pixmaps
// would come out aliased.
void prepare(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}
}

QImage BuiltInPictures::noImage()
{
    // A QImage made this way holds undefined pixels and RGB32 has no alpha, so the full-rect
    // gradient below is what defines every pixel.
    QImage image(266, 170, QImage::Format_RGB32);
    QPainter painter(&image);
    prepare(painter);

    QLinearGradient ground(0, 0, 0, image.height());
    ground.setColorAt(0.0, QColor(246, 247, 249));
    ground.setColorAt(1.0, QColor(236, 238, 241));
    painter.fillRect(image.rect(), ground);

    // The .5 inset puts the thin stroke's centre mid-pixel, so it does not smear across two rows.
    // The frame is 245 by 149.
    const QRectF frame = QRectF(image.rect()).adjusted(10.5, 10.5, -10.5, -10.5);
    painter.setPen(dashedPen(kPlaceholderLine, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 10, 10);

    // A framed landscape: the shape every file manager uses for "a picture".
    const QRectF icon(image.width() / 2.0 - 23, 52, 46, 36);
    painter.setPen(QPen(kPlaceholderInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawRoundedRect(icon, 5, 5);
    // The clip lies one pixel inside the outline. It keeps the hill fill, which runs out to the
    // frame's edges, and the sun from spreading over the outline.
    painter.setClipRect(icon.adjusted(1, 1, -1, -1));
    // With the icon at x 110 to 156 and y 52 to 88, the path starts at (110, 82), peaks at (125,
    // 69), dips at (135, 78), rises at (142, 72) and closes along the bottom.
    QPainterPath hills(QPointF(icon.left(), icon.bottom() - 6));
    hills.lineTo(icon.left() + 15, icon.top() + 17);
    hills.lineTo(icon.left() + 25, icon.top() + 26);
    hills.lineTo(icon.left() + 32, icon.top() + 20);
    hills.lineTo(icon.right(), icon.bottom() - 6);
    hills.lineTo(icon.right(), icon.bottom());
    hills.lineTo(icon.left(), icon.bottom());
    hills.closeSubpath();
    painter.setPen(Qt::NoPen);
    // The same ink at alpha 150 makes the filled landscape lighter than its outline.
    painter.setBrush(QColor(kPlaceholderInk.red(), kPlaceholderInk.green(), kPlaceholderInk.blue(), 150));
    painter.drawPath(hills);
    // The sun sits 11 in from the right and 10 down, at (145, 62), with radius 4.
    painter.drawEllipse(QPointF(icon.right() - 11, icon.top() + 10), 4, 4);
    // This must come before the caption, which lies below the icon and would otherwise be clipped
    // away.
    painter.setClipping(false);

    painter.setPen(kPlaceholderInk);
    painter.setFont(uiFont(12));
    // The box starts 12 px under the icon, at y 100, and spans the full width so that AlignCenter
    // centres the text.
    painter.drawText(QRectF(0, icon.bottom() + 12, image.width(), 18), Qt::AlignCenter,
                     QStringLiteral("Drop a picture here"));
    return image;
}

QImage BuiltInPictures::noLogo()
{
    QImage image(90, 90, QImage::Format_RGB32);
    // The image starts undefined and cannot be transparent, so it is filled with the mat grey to
    // make its edges vanish into the well.
    image.fill(kLogoMat);
    QPainter painter(&image);
    prepare(painter);

    // darker(108) dims the line slightly, so it still shows on the grey mat.
    painter.setPen(dashedPen(kPlaceholderLine.darker(108), 1.2));
    painter.setBrush(Qt::NoBrush);
    // The frame runs from 8.5 to 81.5, the same inset on every side of the 90 px square.
    painter.drawRoundedRect(QRectF(8.5, 8.5, 73, 73), 12, 12);

    // A small plus says "something can go here" without pretending to be a logo.
    painter.setPen(QPen(kPlaceholderInk, 2, Qt::SolidLine, Qt::RoundCap));
    // The plus sits above the middle, leaving room for the caption at y 54 to 68. Its arms span 37
    // to 53 and 30 to 46.
    const QPointF centre(45, 38);
    painter.drawLine(centre - QPointF(8, 0), centre + QPointF(8, 0));
    painter.drawLine(centre - QPointF(0, 8), centre + QPointF(0, 8));

    painter.setPen(kPlaceholderInk);
    painter.setFont(uiFont(10));
    painter.drawText(QRectF(0, 54, 90, 14), Qt::AlignCenter, QStringLiteral("Drop logo"));
    return image;
}

QImage BuiltInPictures::noLogoShown()
{
    QImage image(90, 90, QImage::Format_RGB32);
    image.fill(kLogoMat);
    QPainter painter(&image);
    prepare(painter);

    const QPointF centre(45, 37);
    const qreal radius = 16;
    painter.setPen(QPen(kPlaceholderInk, 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    // 0.7071 is about cos 45°, so the offset is about 11.3 and the bar runs from the circle's
    // lower left to its upper right.
    const qreal offset = radius * 0.7071;
    painter.drawLine(centre + QPointF(-offset, offset), centre + QPointF(offset, -offset));

    painter.setFont(uiFont(10));
    // The caption uses the 3 px ink pen set above. Pen width does not thicken text.
    painter.drawText(QRectF(0, 59, 90, 14), Qt::AlignCenter, QStringLiteral("No logo"));
    return image;
}

QImage BuiltInPictures::makerLogo()
{
    // The premultiplied format with a transparent fill leaves the pixels outside the rounded
    // square see-through.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    prepare(painter);

    QLinearGradient fill(0, 0, 0, 16);
    fill.setColorAt(0.0, QColor(64, 118, 196));
    fill.setColorAt(1.0, QColor(34, 70, 140));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // Starting at 0.5 keeps the 15-unit square inside the 16 px image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3.5, 3.5);

    // The letter is built from pixel-aligned strokes: a font's D blurs at this size.
    painter.setBrush(Qt::white);
    // The outer outline spans x 4 to 13 and y 3 to 13. The counter spans x 6 to 11 and y 5 to 11,
    // leaving a 2-unit stroke.
    QPainterPath letter;
    letter.moveTo(4, 3);
    letter.lineTo(8, 3);
    letter.cubicTo(11.6, 3, 13, 5.4, 13, 8);
    letter.cubicTo(13, 10.6, 11.6, 13, 8, 13);
    letter.lineTo(4, 13);
    letter.closeSubpath();
    QPainterPath counter;
    counter.moveTo(6, 5);
    counter.lineTo(8, 5);
    counter.cubicTo(10.2, 5, 11, 6.4, 11, 8);
    counter.cubicTo(11, 9.6, 10.2, 11, 8, 11);
    counter.lineTo(6, 11);
    counter.closeSubpath();
    // The subtraction cuts the counter out of the filled outline, so the blue shows through the
    // middle.
    painter.drawPath(letter.subtracted(counter));
    return image;
}

QImage BuiltInPictures::aboutBackground()
{
    QImage image(640, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    prepare(painter);

    QLinearGradient ground(0, 0, 0, image.height());
    ground.setColorAt(0.0, QColor(226, 230, 236));
    ground.setColorAt(0.45, QColor(243, 245, 247));
    ground.setColorAt(1.0, QColor(250, 250, 251));
    painter.fillRect(image.rect(), ground);

    // A faint woven grain: enough to read as linen, far too weak to disturb text on top.
    QRandomGenerator random(0x5CE4EAu);
    // Without antialiasing each one-pixel line covers exactly one row or column instead of
    // blending into its neighbours.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < image.height(); ++y) {
        const int shade = random.bounded(2) == 0 ? 255 : 0;
        // bounded(6) yields 0 to 5, so each row is white or black at alpha 6 to 11. The columns
        // below use alpha 3 to 6.
        painter.setPen(QColor(shade, shade, shade, 6 + random.bounded(6)));
        painter.drawLine(0, y, image.width() - 1, y);
    }
    for (int x = 0; x < image.width(); ++x) {
        const int shade = random.bounded(2) == 0 ? 255 : 0;
        painter.setPen(QColor(shade, shade, shade, 3 + random.bounded(4)));
        painter.drawLine(x, 0, x, image.height() - 1);
    }
    // Antialiasing is restored for the glow and the text.
    painter.setRenderHint(QPainter::Antialiasing);

    // A soft light behind the product name lifts it off the backdrop.
    const QPointF nameCentre(365, 88);
    // The glow fades from alpha 170 at the centre to 0 at radius 170.
    QRadialGradient glow(nameCentre, 170);
    glow.setColorAt(0.0, QColor(255, 255, 255, 170));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(nameCentre, 170, 110);

    QFont nameFont = uiFont(54, QFont::Light);
    // The letters are spaced at 104 percent, 4 percent wider than normal.
    nameFont.setLetterSpacing(QFont::PercentageSpacing, 104);
    painter.setFont(nameFont);
    QLinearGradient ink(0, 55, 0, 115);
    ink.setColorAt(0.0, QColor(52, 66, 86));
    ink.setColorAt(1.0, QColor(30, 40, 56));
    painter.setPen(QPen(QBrush(ink), 1));
    // The box's centre x, 245 + 120, is 365, matching nameCentre, so the glow sits behind the
    // name.
    const QRectF nameBox(245, 50, 240, 66);
    painter.drawText(nameBox, Qt::AlignCenter, QStringLiteral("Sceneva"));

    painter.setPen(QPen(QColor(92, 124, 170, 160), 1));
    // The rule is 72 px wide and centred on x 365. At y 122.5 the 1 px line fills a single row.
    painter.drawLine(QPointF(nameCentre.x() - 36, 122.5), QPointF(nameCentre.x() + 36, 122.5));

    painter.setFont(uiFont(11));
    painter.setPen(QColor(84, 92, 104));
    painter.drawText(QRectF(235, 128, 260, 18), Qt::AlignCenter,
                     QStringLiteral("Login window artwork for Mac OS X 10.5 \u2013 10.8"));
    return image;
}

QImage BuiltInPictures::programIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    prepare(painter);
    // Drawn on a 64-unit grid; the small sizes leave out what would only blur.
    painter.scale(size / 64.0, size / 64.0);
    // Below 32 px the hills, outline and field lines are left out, and the panel and logo are
    // drawn larger.
    const bool small = size < 32;

    // A login screen at dusk: the backdrop the program is about.
    const QRectF screen(3, 3, 58, 58);
    QLinearGradient sky(0, screen.top(), 0, screen.bottom());
    sky.setColorAt(0.0, QColor(38, 62, 128));
    sky.setColorAt(0.55, QColor(104, 88, 168));
    sky.setColorAt(1.0, QColor(236, 140, 96));
    QPainterPath screenShape;
    screenShape.addRoundedRect(screen, 11, 11);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sky);
    painter.drawPath(screenShape);

    if (!small) {
        // Clipping to the rounded screen makes the hills follow its rounded bottom corners.
        painter.setClipPath(screenShape);
        QPainterPath hills(QPointF(screen.left(), 50));
        hills.cubicTo(18, 41, 30, 47, 40, 44);
        hills.cubicTo(48, 42, 55, 45, screen.right(), 43);
        hills.lineTo(screen.right(), screen.bottom());
        hills.lineTo(screen.left(), screen.bottom());
        hills.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(52, 40, 86, 150));
        painter.drawPath(hills);
        // Clipping is off before the outline, so the clip does not cut away the stroke's outer
        // half.
        painter.setClipping(false);
        painter.setPen(QPen(QColor(20, 30, 60, 120), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(screenShape);
    }

    // The login panel with its logo: the two things the program changes.
    const QRectF panel = small ? QRectF(14, 22, 36, 26) : QRectF(15, 19, 34, 30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, small ? 235 : 215));
    painter.drawRoundedRect(panel, 5, 5);
    // The logo is centred at x 32, at y 35 when small and 30 otherwise.
    const QPointF logo(32, panel.top() + (small ? 13 : 11));
    // Moving the highlight 2 units up and left gives the ball its shine.
    QRadialGradient shine(logo - QPointF(2, 2), 8);
    shine.setColorAt(0.0, QColor(96, 150, 226));
    shine.setColorAt(1.0, QColor(40, 82, 160));
    painter.setBrush(shine);
    painter.drawEllipse(logo, small ? 8.0 : 6.5, small ? 8.0 : 6.5);
    if (!small) {
        // Name and password fields, as lines.
        painter.setBrush(QColor(150, 158, 176));
        // The fields lie 21 and 25 below the panel's top, at y 40 and 44.
        painter.drawRoundedRect(QRectF(22, panel.top() + 21, 20, 2.2), 1.1, 1.1);
        painter.drawRoundedRect(QRectF(22, panel.top() + 25, 20, 2.2), 1.1, 1.1);
    }
    // The painter is ended before the image is converted, so the image is no longer being painted
    // on when convertToFormat reads it.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}
