#pragma once

#include <QImage>

// Draws the pictures the program ships in its Resources folder. They are drawn rather than
// stored so that the source tree holds no binary artwork and every build makes the same files.
class BuiltInPictures {
public:
    // 266×170: the image well's face while no new login image has been chosen.
    static QImage noImage();
    // 90×90: the logo well's face while no new login logo has been chosen.
    static QImage noLogo();
    // 90×90: stands for a login window that shows no logo at all.
    static QImage noLogoShown();
    // 16×16: the maker's mark, with a transparent surround.
    static QImage makerLogo();
    // 640×300: backdrop of the About window, light wherever the window puts black text.
    static QImage aboutBackground();
    // size×size, transparent outside a rounded square: the program's icon in the desktop's
    // menu. Drawn for each size rather than scaled, so the small ones stay sharp.
    static QImage programIcon(int size);
};
