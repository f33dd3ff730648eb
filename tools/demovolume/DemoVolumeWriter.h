#pragma once

#include "DemoSystem.h"

#include <QString>

class QImage;

// Lays out a Mac OS X system tree under a root folder: the version file and every place the
// release keeps login-window artwork. Files it writes are replaced; anything else is left alone.
class DemoVolumeWriter {
public:
    DemoVolumeWriter(const DemoSystem& system, const QString& root, const QString& balloonHelp);

    // Returns false and sets errorString() on the first failure.
    bool write();
    QString errorString() const { return m_error; }

private:
    bool writeSystemVersion();
    bool writeDesktopPicture();
    bool writeClassicLogo();
    bool writeLoginUiKit();
    bool writeArtFile();

    QString path(const QString& relative) const;
    bool makeParent(const QString& file);
    bool writeImage(const QString& relative, const QImage& image, const char* format);

    DemoSystem m_system;
    QString m_root;
    QString m_balloonHelp;
    QString m_error;
};
