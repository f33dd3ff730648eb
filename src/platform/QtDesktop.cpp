/*
 * Passes desktop requests to Qt: links open through the desktop's handler, and windows are raised.
 */
#include "QtDesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QWidget>

void QtDesktop::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void QtDesktop::bringToFront()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Hidden windows stay hidden.
        if (window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
    }
}
