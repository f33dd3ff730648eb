/*
 * Holds the four picture file types in one static table and publishes them through the global
 * pointers, which registerTypes fills and byName searches by label.
 */
#include "FileTypes.h"

#include <array>

// Null until registerTypes runs; byName skips null entries.
const FileType* pImageJpeg = nullptr;
const FileType* pImagePng = nullptr;
const FileType* pImageTif = nullptr;
const FileType* pImagePsd = nullptr;

namespace {

const std::array<FileType, 4>& table()
{
    static const std::array<FileType, 4> types = {{
        {QStringLiteral("image/jpeg"), QStringLiteral(".JPG;.jpg;.jfif;.jpe;.jpeg").split(u';'), "JPEG", ""},
        {QStringLiteral("image/png"), QStringLiteral(".png;.PNG").split(u';'), "PNGf", ""},
        {QStringLiteral("image/tif"), QStringLiteral(".tif;.TIF;.tiff;.TIFF").split(u';'), "tiff", ""},
        {QStringLiteral("image/psd"), QStringLiteral(".psd;.PSD").split(u';'), "psd", ""},
    }};
    return types;
}

} // namespace

bool FileType::matches(const std::filesystem::path& file) const
{
    // The name's own bytes: a name that is not valid UTF-8 still has an ASCII extension.
    const QByteArray name = QByteArray::fromStdString(file.filename().native());
    for (const QString& extension : extensions)
        if (name.size() > extension.size() && name.endsWith(extension.toLatin1()))
            return true;
    return false;
}

void FileTypes::registerTypes()
{
    pImageJpeg = &table()[0];
    pImagePng = &table()[1];
    pImageTif = &table()[2];
    pImagePsd = &table()[3];
}

const FileType* FileTypes::byName(const QString& name)
{
    for (const FileType* type : {pImageJpeg, pImagePng, pImageTif, pImagePsd})
        if (type && type->name == name)
            return type;
    return nullptr;
}
