/*
 * Builds the world each job test runs in and reads its results back. The constructor copies the
 * version's scene and optionally a private copy of the built bundle, starts the recording
 * platform, then waits for the main window's opening sequence to finish and go idle. The accessors
 * map a tab index to its file, backup or preview: 0 is the login image, any other index the logo.
 * The step builders spell log entries as the platform log records them, for comparison with
 * steps(). clearLog empties the log, dialog messages and authorization calls together, so a test
 * calls it after its setup and before the click under test.
 */
#include "JobWorld.h"

#include <QFileInfo>

#include "support/TestBundle.h"
#include "support/WindowIdle.h"

#include "artwork/BuiltinPictures.h"
#include "ui/Canvas.h"
#include "ui/FileTypes.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {
// Both limits are in milliseconds: 30 seconds for the opening sequence and for each job.
constexpr int kOpenLimitMs = 30000;
constexpr int kJobLimitMs = 30000;
} // namespace

const QStringList kVersions{"10.5", "10.6", "10.7", "10.7.4", "10.8"};
const QString kWrongPassword = QStringLiteral("Wrong password.\n\nPlease try it later again.");
const QString kUnknownError = QStringLiteral("Unknown error! -60005");

QStringList messageSteps(const QStringList& messages)
{
    QStringList steps;
    // The "message " prefix matches how the log spells a shown dialog.
    for (const QString& message : messages)
        steps << QStringLiteral("message ") + message;
    return steps;
}

void addVersionColumn()
{
    QTest::addColumn<QString>("version");
}

void addVersionRows()
{
    addVersionColumn();
    for (const QString& version : kVersions)
        QTest::newRow(qPrintable(version)) << version;
}

JobWorld::JobWorld(const QString& version, bool ownBundle)
    : m_scene(version)
    , m_ownBundle(ownBundle)
{
    // An invalid scene or a failed bundle copy returns early with m_window still null, so
    // isValid() is false; m_platform stays empty as well.
    if (!m_scene.isValid())
        return;
    HostOptions options = m_scene.options();
    if (ownBundle) {
        const QString bundle = m_scene.scratch(QStringLiteral("Sceneva.app"));
        if (!copyBuiltBundle(QFile::encodeName(bundle).toStdString()))
            return;
        options.executable = bundleExecutable(bundle);
    }
    BuiltinPictures::resetForTesting();
    // As the program's start does, so the drop targets know the picture kinds.
    FileTypes::registerTypes();
    m_platform = std::make_unique<TestPlatform>(options);
    MainWin* window = MainWin::instance();
    // m_window is set only when the signal arrives within the limit and the window then goes idle.
    QSignalSpy opened(window, &MainWin::openSequenceFinished);
    if (opened.wait(kOpenLimitMs) && waitUntilIdle(window))
        m_window = window;
}

JobWorld::~JobWorld()
{
    closeMainWindows();
    m_platform.reset();
}

void JobWorld::showTab(int index)
{
    QTabBar* bar = m_window->TabMenu()->tabBar();
    // Clicks the centre of the title's rectangle, so the switch goes through the tab bar's own
    // mouse handling.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

bool JobWorld::click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    return waitUntilIdle(m_window, kJobLimitMs);
}

void JobWorld::clearLog()
{
    m_platform->log.entries.clear();
    m_platform->dialogs.messages.clear();
    m_platform->authorization.calls.clear();
}

QStringList JobWorld::steps() const
{
    return m_platform->log.steps();
}

QString JobWorld::systemFile(int tab) const
{
    return m_scene.system(tab == 0 ? generation().image : generation().logo);
}

QString JobWorld::backupFile(int tab) const
{
    return tab == 0 ? m_scene.imageBackup() : m_scene.logoBackup();
}

Picture JobWorld::currentPreview(int tab) const
{
    return tab == 0 ? m_window->IWCur()->picture() : m_window->LogoCur()->backdrop();
}

QString JobWorld::stagedLogo() const
{
    return m_scene.working(QStringLiteral("DefaultLogo__Temp/") + fileName(generation().logo));
}

QStringList JobWorld::backupDigest() const
{
    return digest(m_scene.working()).filter(QStringLiteral("__Apple"));
}

QString JobWorld::privileged(const QString& command, const QString& source, const QString& destination) const
{
    // Example: with root "/v" and destination "/v/System/Library", inVolume is "/System/Library".
    // If the destination is a folder, the source's file name is appended, because that is where
    // the file ends up.
    QString inVolume = destination.startsWith(m_scene.root() + u'/') ? destination.mid(m_scene.root().size()) : destination;
    if (QFileInfo(destination).isDir())
        inVolume += u'/' + QFileInfo(source).fileName();
    return QStringLiteral("privileged %1 -f %2 %3").arg(command, source, inVolume);
}

QString JobWorld::artFileTool() const
{
    // The build-time path applies unless the window runs from the test's own bundle copy.
    return m_ownBundle ? ownResources() + QStringLiteral("/BalloonHelp") : QStringLiteral(SCENEVA_BALLOONHELP);
}

QStringList JobWorld::imagePreviewSteps() const
{
    const QByteArray temp = QFile::encodeName(m_scene.working(QStringLiteral("DefaultDesktop__Temp")));
    const QByteArray tool = QFile::encodeName(artFileTool());
    // Spelled in order: the system art file copied into the staging folder, a 200 ms pause, the
    // unpack into "files", then a 1000 ms pause.
    return {TestLog::command({"cp", QFile::encodeName(systemFile(0)), temp}), "pause 200",
            TestLog::command({tool, "-d", temp + "/SArtFile.bin", temp + "/files"}), "pause 1000"};
}

QString JobWorld::repackStep() const
{
    const QByteArray temp = QFile::encodeName(m_scene.working(QStringLiteral("DefaultDesktop__Temp")));
    // The repack reads "files" and writes SArtFile_.bin, a name separate from the unpacked
    // SArtFile.bin.
    return TestLog::command({QFile::encodeName(artFileTool()), "-e", temp + "/files", temp + "/SArtFile_.bin"});
}
