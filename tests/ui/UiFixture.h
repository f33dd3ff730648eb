#pragma once

#include "support/DemoVolume.h"
#include "support/DrainEvents.h"
#include "support/TestPlatform.h"

#include <QEvent>
#include <QObject>
#include <QTemporaryDir>
#include <memory>

class MainWin;
class QWidget;

// One test's world for the windows: a 10.6 demo volume (its open sequence needs no art-file
// tool), a fresh home folder, the recording platform, and empty built-in picture slots. Tears
// down every window it may have opened before the platform goes away.
class UiFixture {
public:
    // Resources come from the build's bundle unless another executable is given, whose
    // bundle's Resources folder is then used instead.
    explicit UiFixture(const QString& executable = {});
    ~UiFixture();

    bool isValid() const;
    TestPlatform& platform() { return *m_platform; }

    // Creates the main window as the program does and lets its open sequence finish.
    MainWin* openMainWin();

private:
    static DemoVolume& volume();

    QTemporaryDir m_home;
    std::unique_ptr<TestPlatform> m_platform;
};

// A control's rectangle in the coordinates of the window's 640 x 300 content.
QRect windowRect(const MainWin* window, const QWidget* control);

// Counts the close requests a window receives: quitting goes through the main window's close.
class CloseCounter : public QObject {
public:
    int closes = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
};
