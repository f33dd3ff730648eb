#pragma once

#include "support/TestPlatform.h"
#include "support/VersionScenes.h"

#include "platform/Picture.h"

#include <QStringList>
#include <memory>

class MainWin;
class QPushButton;

// One job test's world: a fresh copy of a version's demo volume, a home folder, the recording
// platform with instant pauses, and the real main window after its first start (so the
// backups exist). Jobs run through the real launcher unless the test scripts the start.
class JobWorld {
public:
    // With ownBundle the window runs from a copy of the build's bundle, which the test may change.
    explicit JobWorld(const QString& version, bool ownBundle = false);
    ~JobWorld();

    bool isValid() const { return m_window != nullptr; }
    MainWin& window() { return *m_window; }
    TestPlatform& platform() { return *m_platform; }
    const Scene& scene() const { return m_scene; }
    const Generation& generation() const { return m_scene.generation(); }
    // The Resources folder of the bundle the window runs from, when it is the test's own copy.
    QString ownResources() const { return m_scene.scratch(QStringLiteral("Sceneva.app/Contents/Resources")); }

    // What a tab works on: the login image on tab 0, the logo on tab 1.
    QString systemFile(int tab) const;
    QString backupFile(int tab) const;
    // The current-artwork preview of the tab.
    Picture currentPreview(int tab) const;
    // The new logo where the job stages it before the privileged move.
    QString stagedLogo() const;
    // The digest of every backup folder, to tell that no job changed a backup.
    QStringList backupDigest() const;

    // Shows the tab as the user does, by clicking its title.
    void showTab(int index);
    // Clicks the button and waits until the job it started has ended; false if it never did.
    bool click(QPushButton* button);
    // From here on the log holds only what the next job does.
    void clearLog();
    // The log's pauses, messages and privileged starts, in order.
    QStringList steps() const;

    // The privileged start as the log spells it.
    static QString privileged(const QString& command, const QString& source, const QString& destination);
    // On the art-file systems: the image preview's copy and unpack with their pauses, and the
    // install's repack, as the log spells them.
    QStringList imagePreviewSteps() const;
    QString repackStep() const;

private:
    QString artFileTool() const;

    Scene m_scene;
    bool m_ownBundle = false;
    std::unique_ptr<TestPlatform> m_platform;
    MainWin* m_window = nullptr;
};

// What the program says after a wrong password, and the error number shown before it where the
// step reports the status itself.
extern const QString kWrongPassword;
extern const QString kUnknownError;

// The messages as the log spells them, in order.
QStringList messageSteps(const QStringList& messages);

// One row per system generation, named by its version; every table of job tests starts here.
void addVersionColumn();
// The version column with one row per generation, for tables that need nothing more.
void addVersionRows();
extern const QStringList kVersions;
