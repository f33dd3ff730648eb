#pragma once

#include "TestFiles.h"

#include "privileged/launcher/QuotedPath.h"

#include <QFile>
#include <QString>

// What the launcher needs of a test's volume and command line.

// The path in the one quoted form the launcher takes, from its exact bytes.
inline QString quotedArgument(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return QFile::decodeName(QByteArray::fromStdString(QuotedPath::quoted(std::string_view(bytes.constData(), size_t(bytes.size())))));
}

// Makes root a volume that holds a Mac OS X system, as the launcher requires of any volume.
inline bool holdSystem(const QString& root)
{
    return writeFile(root + QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                     "<key>ProductVersion</key><string>10.8.2</string></dict></plist>\n");
}
