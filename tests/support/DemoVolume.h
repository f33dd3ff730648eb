#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh system volume and home folder in a temporary folder, written by the demo-volume tool.
class DemoVolume {
public:
    // version: "10.5", "10.6", "10.7", "10.7.4" or "10.8".
    explicit DemoVolume(const QString& version);

    bool isValid() const { return m_valid; }
    QString root() const { return m_dir.path() + QStringLiteral("/volume"); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    // A path below the volume's root, e.g. "System/Library/CoreServices/DefaultDesktop.jpg".
    QString systemPath(const QString& relative) const { return root() + u'/' + relative; }
    QString libraryPath(const QString& relative) const { return home() + QStringLiteral("/Library/") + relative; }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
