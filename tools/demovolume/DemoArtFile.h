#pragma once

#include <QString>

class DemoSystem;
class QImage;

// Writes the entries of a demo SArtFile.bin into a temporary folder and has the art-file tool
// pack them, so demo volumes always carry art files in exactly the format the program reads.
class DemoArtFile {
public:
    DemoArtFile(const DemoSystem& system, const QString& balloonHelp);

    // Writes the art file to artFilePath, replacing any file there. Returns false and sets
    // errorString() on failure.
    bool write(const QString& artFilePath);
    QString errorString() const { return m_error; }

private:
    bool writeEntries(const QString& folder);
    bool writeImage(const QString& path, const QImage& image, const char* format);
    bool writeBytes(const QString& path, const QByteArray& bytes);
    bool pack(const QString& folder, const QString& artFilePath);

    const DemoSystem& m_system;
    QString m_balloonHelp;
    QString m_error;
};
