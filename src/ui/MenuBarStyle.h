#pragma once

#include <QProxyStyle>

// The platform's own style, unchanged to the eye. Only the icon of the menu bar's overflow button
// (shown when the menus do not fit) is read with its format named: Qt's own way of reading it asks
// every installed image plug-in about the file, which loads all nine of them while the window is
// being made.
class MenuBarStyle : public QProxyStyle {
public:
    MenuBarStyle();
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
