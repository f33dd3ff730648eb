#pragma once

#include "LoginScene.h"

#include <QImage>
#include <QRect>

// Draws a login window as the target system would show it: the background over the whole
// screen, the generation's schematic panel, and the logo at the panel's logo place.
class LoginWindowMockup {
public:
    // The scene at size: the screen's own size for the full picture, or a smaller one of the
    // same proportions for showing it. The background is expected at that size already.
    static QImage render(const LoginScene& scene, QSize size);

    // The logo's rectangle on the screen, in the screen's pixels: its own size in points,
    // centred on the logo place and set on whole pixels. Empty when no logo shows.
    static QRect logoRect(const LoginScene& scene);
};
