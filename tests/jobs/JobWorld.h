#pragma once

#include "support/TestPlatform.h"
#include "support/VersionScenes.h"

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

private:
    Scene m_scene;
    std::unique_ptr<TestPlatform> m_platform;
    MainWin* m_window = nullptr;
};

// One row per system generation, named by its version; every table of job tests starts here.
void addVersionColumn();
// The version column with one row per generation, for tables that need nothing more.
void addVersionRows();
extern const QStringList kVersions;
