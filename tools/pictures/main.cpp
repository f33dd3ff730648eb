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

namespace {
// The desktop looks the icon up by this name in the hicolor theme.
constexpr char kIconName[] = "com.dravik.sceneva";
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

bool write(const QString& path, const char* format, const QImage& image)
{
    QImageWriter writer(path, format);
    if (writer.write(image))
        return true;
    QTextStream(stderr) << "sceneva-picture-maker: cannot write " << path << ": " << writer.errorString() << Qt::endl;
    return false;
}

bool makeFolder(const QString& folder)
{
    if (QDir().mkpath(folder))
        return true;
    QTextStream(stderr) << "sceneva-picture-maker: cannot create folder " << folder << Qt::endl;
    return false;
}

// The program's icon at every size, laid out as an icon theme: FOLDER/NxN/apps/NAME.png.
int writeIcons(const QString& folder)
{
    for (const int size : kIconSizes) {
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(apps, QLatin1String(kIconName));
        if (!makeFolder(apps) || !write(file, "png", BuiltInPictures::programIcon(size)))
            return 1;
    }
    return 0;
}
}

int main(int argc, char* argv[])
{
    // Text needs fonts, fonts need a platform plugin, and build machines have no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == u"--icons")
        return writeIcons(arguments.at(2));
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: sceneva-picture-maker OUTPUT_FOLDER\n"
                               "       sceneva-picture-maker --icons ICON_THEME_FOLDER"
                            << Qt::endl;
        return 1;
    }
    const QString folder = arguments.at(1);
    if (!makeFolder(folder))
        return 1;

    // The program loads these by name, so the names are part of its interface.
    const Picture pictures[] = {
        {"NoIMG.jpg", "jpeg", &BuiltInPictures::noImage},
        {"NoLG.jpg", "jpeg", &BuiltInPictures::noLogo},
        {"NoLG2.jpg", "jpeg", &BuiltInPictures::noLogoShown},
        {"Dravik_Logo16x16.png", "png", &BuiltInPictures::makerLogo},
        {"AboutScenevaBG 3_640x300_Lion-2.png", "png", &BuiltInPictures::aboutBackground},
    };
    for (const Picture& picture : pictures) {
        if (!write(folder + u'/' + QString::fromLatin1(picture.fileName), picture.format, picture.draw()))
            return 1;
    }
    return 0;
}
