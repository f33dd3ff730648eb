/*
 * Draws the demo pictures with QPainter onto fresh QImages: login scenes, tileable linen textures,
 * logo emblems and small captioned shapes. Each seeded function builds its own QRandomGenerator
 * from the seed and takes hues, positions and shape choices from it in a fixed order. The same
 * arguments therefore give the same pixels, and reordering or adding a random draw changes
 * everything drawn after it. Helpers in the anonymous namespace supply an unhinted font, shadowed
 * text and hues wrapped into 0 to 359.
 */
#include "DemoPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace {
// Every login scene has this size, and its title box and hills are placed as fractions of it.
constexpr QSize kLoginSize(1440, 900);
constexpr QSize kTextureSize(256, 256);

QFont uiFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    // The families are tried in order, so text renders the same on machines that have either one.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // Hinting differs between machines; switching it off keeps text pixels the same everywhere.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Text over a busy picture stays readable with a soft dark shadow under it.
void drawShadowedText(QPainter& painter, const QRectF& box, int flags, const QString& text)
{
    // The caller's pen is saved and restored, so the shadow colour does not carry over into later
    // drawing.
    const QPen pen = painter.pen();
    painter.setPen(QColor(0, 0, 0, 90));
    // The shadow is the same text 2 pixels lower at alpha 90, drawn first so the real text covers
    // it.
    painter.drawText(box.translated(0, 2), flags, text);
    painter.setPen(pen);
    painter.drawText(box, flags, text);
}

QColor hueColor(int hue, int saturation, int value, int alpha = 255)
{
    // Any integer hue is wrapped into 0 to 359 before QColor sees it: -25 % 360 is -25, plus 360
    // gives 335, and 410 gives 50.
    return QColor::fromHsv(((hue % 360) + 360) % 360, saturation, value, alpha);
}
}

QImage DemoPictures::loginImage(const QString& title, const QString& subtitle, int seed)
{
    QImage image(kLoginSize, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(seed));
    // The first number from the generator picks the base hue, and every later colour is an offset
    // from it.
    const int hue = random.bounded(360);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The sky runs from a dark, saturated top to a lighter, paler bottom, with the hue turning 50
    // degrees on the way down.
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0.0, hueColor(hue, 170, 70));
    sky.setColorAt(0.55, hueColor(hue + 25, 130, 150));
    sky.setColorAt(1.0, hueColor(hue + 50, 90, 210));
    painter.fillRect(image.rect(), sky);

    // Fourteen translucent glows with radius 60 to 279 are centred in the upper two thirds, each
    // fading to fully transparent at its rim.
    for (int i = 0; i < 14; ++i) {
        const QPointF centre(random.bounded(image.width()), random.bounded(image.height() * 2 / 3));
        const qreal radius = 60 + random.bounded(220);
        QRadialGradient glow(centre, radius);
        glow.setColorAt(0.0, hueColor(hue + random.bounded(80) - 40, 60, 255, 70));
        glow.setColorAt(1.0, hueColor(hue, 60, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius, radius);
    }

    // Three layers of rolling hills give the picture a foreground, so crops and scalings show.
    for (int layer = 0; layer < 3; ++layer) {
        // Layer bases sit at 70, 79 and 88 percent of the height, which on the 900-pixel scene is
        // 630, 711 and 792.
        const qreal base = image.height() * (0.70 + 0.09 * layer);
        QPainterPath hills(QPointF(0, image.height()));
        hills.lineTo(0, base);
        // Nearer layers have more bumps (3, 4 and 5), giving steps of 480, 360 and 288 pixels
        // across the 1440-pixel width.
        const int bumps = 3 + layer;
        const qreal step = qreal(image.width()) / bumps;
        for (int b = 0; b < bumps; ++b) {
            const qreal x = b * step;
            const qreal lift = 40 + random.bounded(70);
            // Each bump rises 40 to 109 pixels and returns to base height at the end of its step,
            // so neighbouring bumps meet at the base line.
            hills.cubicTo(x + step * 0.3, base - lift, x + step * 0.7, base - lift, x + step, base);
        }
        hills.lineTo(image.width(), image.height());
        hills.closeSubpath();
        // The hills take the hue opposite the sky, and their value falls from 90 to 68 to 46, so
        // nearer layers are darker.
        painter.setBrush(hueColor(hue + 180 - layer * 12, 80 + layer * 20, 90 - layer * 22, 220));
        painter.drawPath(hills);
    }

    painter.setPen(Qt::white);
    painter.setFont(uiFont(64, QFont::Bold));
    // The title box starts at y 270 and is 90 pixels tall; the subtitle box below it starts at
    // 360.
    const QRectF titleBox(0, image.height() * 0.30, image.width(), 90);
    drawShadowedText(painter, titleBox, Qt::AlignCenter, title);
    painter.setFont(uiFont(32));
    painter.setPen(QColor(255, 255, 255, 230));
    drawShadowedText(painter, titleBox.translated(0, 90), Qt::AlignCenter, subtitle);

    // A frame marks the picture's edges, so a preview shows at once whether it was cut.
    painter.setBrush(Qt::NoBrush);
    // A 6-pixel pen centred on a rectangle inset by 3 covers exactly the outermost 6 pixels of the
    // image.
    painter.setPen(QPen(QColor(255, 255, 255, 150), 6));
    painter.drawRect(QRectF(image.rect()).adjusted(3, 3, -3, -3));
    return image;
}

QImage DemoPictures::linenTexture(const QString& caption, int seed)
{
    QImage image(kTextureSize, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(seed));
    image.fill(QColor(62, 66, 74));

    QPainter painter(&image);
    // Threads are drawn one pixel wide and wrap around the edges, so the tile repeats seamlessly.
    for (int y = 0; y < image.height(); ++y) {
        // Horizontal threads shift the base colour by -15 to 14 at alpha 120, while the vertical
        // pass below uses -17 to 16 at alpha 90, so both directions of the weave show.
        const int shade = random.bounded(30) - 15;
        painter.setPen(QColor(62 + shade, 66 + shade, 74 + shade, 120));
        painter.drawLine(0, y, image.width() - 1, y);
    }
    for (int x = 0; x < image.width(); ++x) {
        const int shade = random.bounded(34) - 17;
        painter.setPen(QColor(62 + shade, 66 + shade, 74 + shade, 90));
        painter.drawLine(x, 0, x, image.height() - 1);
    }
    // The texture gets 900 single-pixel specks, each shifted by -25 to 24 from a slightly lighter
    // base.
    for (int speck = 0; speck < 900; ++speck) {
        const int x = random.bounded(image.width());
        const int y = random.bounded(image.height());
        const int shade = random.bounded(50) - 25;
        painter.setPen(QColor(qBound(0, 70 + shade, 255), qBound(0, 74 + shade, 255),
                              qBound(0, 82 + shade, 255)));
        painter.drawPoint(x, y);
    }

    // Antialiasing is switched on only here, after the one-pixel threads and specks have been
    // drawn, so those stay hard-edged and only the caption is smoothed.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(uiFont(13, QFont::DemiBold));
    painter.setPen(QColor(235, 238, 245));
    // The caption keeps 8 pixels from each side and wraps, which fits the two-line captions that
    // carry an explicit newline.
    drawShadowedText(painter, QRectF(8, 0, image.width() - 16, image.height()),
                     Qt::AlignCenter | Qt::TextWordWrap, caption);
    return image;
}

QImage DemoPictures::logo(QSize size, const QString& caption, QColor tint)
{
    // Premultiplied ARGB filled with transparent leaves everything outside the emblem see-through.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // A rounded emblem with a highlight: clearly a logo, yet nobody's real one.
    const qreal side = qMin(size.width(), size.height()) - 4;
    const QRectF emblem((size.width() - side) / 2.0, 2, side, side);
    QLinearGradient fill(emblem.topLeft(), emblem.bottomLeft());
    fill.setColorAt(0.0, tint.lighter(150));
    fill.setColorAt(1.0, tint.darker(140));
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
    painter.setBrush(fill);
    // The outline is inset by 1 so the 1.5-pixel pen stays inside the emblem square, and the
    // corner radius is 28 percent of the side.
    painter.drawRoundedRect(emblem.adjusted(1, 1, -1, -1), side * 0.28, side * 0.28);

    QPainterPath star;
    const QPointF centre = emblem.center() - QPointF(0, side * 0.08);
    const qreal outer = side * 0.26;
    // Ten points alternate between the outer radius and 45 percent of it, starting straight up and
    // turning 36 degrees each time, which makes a five-pointed star; for side 56 the radii are
    // about 14.6 and 6.6.
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 == 0) ? outer : outer * 0.45;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawPath(star);

    painter.setPen(Qt::white);
    // The caption font scales with the emblem but is at least 8 pixels: side 56 gives 8, and side
    // 76 gives 10.
    painter.setFont(uiFont(qMax(8, int(side / 7)), QFont::Bold));
    painter.drawText(QRectF(emblem.left(), emblem.top() + side * 0.62, side, side * 0.3),
                     Qt::AlignHCenter | Qt::AlignTop, caption);

    // The space below a square emblem in a taller picture carries a faint caption line so the
    // transparent strip is visible when the picture is shown on a mat.
    if (size.height() > size.width() + 4) {
        painter.setPen(QColor(40, 40, 40, 200));
        painter.setFont(uiFont(9));
        // For the 60×70 logo this strip runs from y 59 to the bottom, 11 pixels tall; square sizes
        // such as 80×80 skip it.
        painter.drawText(QRectF(0, emblem.bottom() + 1, size.width(), size.height() - emblem.bottom() - 1),
                         Qt::AlignCenter, QStringLiteral("logo"));
    }
    return image;
}

QImage DemoPictures::smallPicture(QSize size, const QString& caption, int seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QRandomGenerator random(static_cast<quint32>(seed));
    // The hue is drawn first and the shape second, so the seed fixes both.
    const int hue = random.bounded(360);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel of margin keeps antialiased shape edges inside the image.
    const QRectF box = QRectF(image.rect()).adjusted(1, 1, -1, -1);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0.0, hueColor(hue, 120, 240));
    fill.setColorAt(1.0, hueColor(hue + 40, 180, 150));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The second random number picks an ellipse, a rounded rectangle or a diamond, each with a
    // one-in-three chance.
    switch (random.bounded(3)) {
    case 0: painter.drawEllipse(box); break;
    case 1: painter.drawRoundedRect(box, box.width() * 0.2, box.height() * 0.2); break;
    default: {
        QPainterPath diamond(QPointF(box.center().x(), box.top()));
        diamond.lineTo(box.right(), box.center().y());
        diamond.lineTo(box.center().x(), box.bottom());
        diamond.lineTo(box.left(), box.center().y());
        diamond.closeSubpath();
        painter.drawPath(diamond);
    }
    }

    painter.setPen(Qt::white);
    // The font is a fifth of the picture height but never below 7 pixels: a 30-pixel picture gets
    // 7, and a 59-pixel one gets 11.
    painter.setFont(uiFont(qMax(7, size.height() / 5), QFont::Bold));
    painter.drawText(box, Qt::AlignCenter, caption);
    return image;
}
