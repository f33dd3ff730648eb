#pragma once

#include <QSize>

class QWidget;

// Centres a window on the screen that carries the menu bar (Qt's primary screen).
void centreOnMainScreen(QWidget& window);

// The room for windows on that screen; empty when there is no screen.
QSize mainScreenAvailableSize();
