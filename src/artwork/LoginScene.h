#pragma once

#include "platform/Picture.h"

#include <QImage>
#include <QSize>

// What a login window shows: the system generation, the target screen, the picture behind
// everything and the logo on the panel.
struct LoginScene {
    qint32 code = 0;
    QSize screen;      // the target's main screen, in pixels
    QImage background; // the screen's picture at the size it is drawn; null when it cannot be read
    Picture logo;      // empty, or the one-pixel picture of "no logo": nothing is drawn
};
