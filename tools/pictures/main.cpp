// Draws the program's built-in pictures into its Resources folder at build time.

#include "BuiltInPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTextStream>

#include <functional>

namespace {
struct Picture {
    const char* fileName;
    const char* format;
    std::function<QImage()> draw;
};
}

int main(int argc, char* argv[])
{
    // Text needs fonts, fonts need a platform plugin, and build machines have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: sceneva-picture-maker OUTPUT_FOLDER" << Qt::endl;
        return 1;
    }
    const QString folder = arguments.at(1);
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "sceneva-picture-maker: cannot create folder " << folder << Qt::endl;
        return 1;
    }

    // The program loads these by name, so the names are part of its interface.
    const Picture pictures[] = {
        {"NoIMG.jpg", "jpeg", &BuiltInPictures::noImage},
        {"NoLG.jpg", "jpeg", &BuiltInPictures::noLogo},
        {"NoLG2.jpg", "jpeg", &BuiltInPictures::noLogoShown},
        {"Dravik_Logo16x16.png", "png", &BuiltInPictures::makerLogo},
        {"AboutScenevaBG 3_640x300_Lion-2.png", "png", &BuiltInPictures::aboutBackground},
    };
    for (const Picture& picture : pictures) {
        const QString path = folder + u'/' + QString::fromLatin1(picture.fileName);
        QImageWriter writer(path, picture.format);
        if (!writer.write(picture.draw())) {
            QTextStream(stderr) << "sceneva-picture-maker: cannot write " << path << ": " << writer.errorString()
                                << Qt::endl;
            return 1;
        }
    }
    return 0;
}
