#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// Draws every picture a demo volume contains. Each one says in its own pixels what it is, so a
// person looking at a preview can tell which file the program picked up; the same arguments
// always give the same pixels.
class DemoPictures {
public:
    // A 1440×900 scene: a gradient sky, soft shapes and two centred lines of text.
    static QImage loginImage(const QString& title, const QString& subtitle, int seed);
    // A tileable woven pattern such as 10.7 draws behind full-screen windows.
    static QImage linenTexture(const QString& caption, int seed);
    // A logo with a transparent surround, as the login window draws above the user list.
    static QImage logo(QSize size, const QString& caption, QColor tint);
    // A small icon-like picture, different for every seed.
    static QImage smallPicture(QSize size, const QString& caption, int seed);
};
