#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// A bundle like the build's, but without the art-file tool, so that every unpack fails.
inline bool makeBundleWithoutTool(const QString& bundle)
{
    const QString resources = bundle + QStringLiteral("/Contents/Resources");
    if (!QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")) || !QDir().mkpath(resources))
        return false;
    const QDir built(QStringLiteral(SCENEVA_BUNDLE_DIR "/Contents/Resources"));
    int pictures = 0;
    for (const QString& name : built.entryList(QDir::Files)) {
        if (name == QStringLiteral("BalloonHelp"))
            continue;
        if (!QFile::copy(built.filePath(name), resources + u'/' + name))
            return false;
        ++pictures;
    }
    return pictures == 5;
}
