/*
 * Fills a temporary folder with a demo system volume and home folder by running the demo-volume
 * tool once, and marks it valid only when the tool exits normally with code zero within a minute.
 */
#include "DemoVolume.h"

#include <QDir>
#include <QProcess>

DemoVolume::DemoVolume(const QString& version)
{
    if (!m_dir.isValid())
        return;
    QDir().mkpath(home() + QStringLiteral("/Library/Preferences"));
    QProcess tool;
    tool.start(QStringLiteral(SCENEVA_DEMO_VOLUME_TOOL),
               {QStringLiteral("--system"), version, QStringLiteral("--balloonhelp"),
                QStringLiteral(SCENEVA_BALLOONHELP), root()});
    m_valid = tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit
              && tool.exitCode() == 0;
}
