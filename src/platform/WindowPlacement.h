#pragma once

class QWidget;

// Centres a window on the screen that carries the menu bar (Qt's primary screen).
void centreOnMainScreen(QWidget& window);
