#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <filesystem>

// One kind of picture file the drop targets accept.
struct FileType {
    QString name;           // the label a drop target asks for, the program's own
    QStringList extensions; // both letter cases are listed where both are accepted
    QByteArray macType;
    QByteArray macCreator;

    // Whether the file's name ends in one of the extensions, compared byte for byte.
    bool matches(const std::filesystem::path& file) const;
};

// The four picture kinds, created once at start and kept until the program ends.
class FileTypes {
public:
    static void registerTypes();
    // The registered type of that name; null before registration or for an unknown name.
    static const FileType* byName(const QString& name);
};

extern const FileType* pImageJpeg;
extern const FileType* pImagePng;
extern const FileType* pImageTif;
extern const FileType* pImagePsd;
