/*
 * Wraps the application's current style in a proxy and swaps out only the two toolbar extension
 * icons. Each icon is built from Qt's bundled common-style PNGs, read with the PNG format named
 * outright; every other icon comes from the wrapped style.
 */
#include "MenuBarStyle.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyleOption>

namespace {

// The same pictures, at the same sizes, that Qt's common style gives these two buttons.
QIcon iconFromPngs(const QString& stem, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (const int size : sizes) {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1%2.png").arg(stem).arg(size),
                            "png");
        // With detection off, the reader uses only the PNG handler and asks no other image plug-in
        // about the file.
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        // A size whose resource is missing or unreadable is skipped, so the icon may end up with
        // fewer pixmaps, or none.
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

// Built from the style's name, the proxy makes its own base style of that name instead of taking
// over the application's style object.
MenuBarStyle::MenuBarStyle()
    : QProxyStyle(QApplication::style()->name())
{
}

QIcon MenuBarStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    // Without an option, the application's layout direction decides; only the horizontal icon has
    // a mirrored variant.
    const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    if (which == SP_ToolBarHorizontalExtensionButton)
        return iconFromPngs(rightToLeft ? QStringLiteral("toolbar-ext-h-rtl-") : QStringLiteral("toolbar-ext-h-"),
                            {8, 16, 32});
    if (which == SP_ToolBarVerticalExtensionButton)
        return iconFromPngs(QStringLiteral("toolbar-ext-v-"), {5, 10, 20});
    return QProxyStyle::standardIcon(which, option, widget);
}
