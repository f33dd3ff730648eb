#pragma once

#include "support/VersionScenes.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <filesystem>
#include <string>
#include <system_error>

// A whole copy of the build's bundle at to, which may then be changed.
inline bool copyBuiltBundle(const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::copy(SCENEVA_BUNDLE_DIR, to, std::filesystem::copy_options::recursive, error);
    return !error;
}

// The program's executable inside bundle, as the options name it.
inline std::string bundleExecutable(const QString& bundle)
{
    return QFile::encodeName(bundle + QStringLiteral("/Contents/MacOS/Sceneva")).toStdString();
}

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

// Makes such a bundle in the scene's scratch folder and lets the options start from it.
inline bool useBundleWithoutTool(const Scene& scene, HostOptions& options)
{
    const QString bundle = scene.scratch(QStringLiteral("Sceneva.app"));
    if (!makeBundleWithoutTool(bundle))
        return false;
    options.executable = bundleExecutable(bundle);
    return true;
}
