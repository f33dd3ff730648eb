#pragma once

#include "support/DrainEvents.h"
#include "support/TestPlatform.h"
#include "support/UriListDrop.h"
#include "support/VersionScenes.h"
#include "support/WindowIdle.h"

#include "artwork/BuiltinPictures.h"
#include "ui/FileTypes.h"
#include "ui/ImageWell.h"
#include "ui/MainWin.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QSignalSpy>
#include <memory>

// The real main window on a fresh demo volume with the target screen given, opened and with a
// picture dropped on its login-image target, as a user would have it before the step a
// benchmark times. Closes the window and the platform when it goes.
class DroppedWindow {
public:
    DroppedWindow(const QString& version, QSize screen, const QString& picture)
        : m_scene(version)
    {
        if (!m_scene.isValid())
            return;
        HostOptions options = m_scene.options();
        options.screen = screen;
        BuiltinPictures::resetForTesting();
        FileTypes::registerTypes();
        m_platform = std::make_unique<TestPlatform>(options);
        MainWin* window = MainWin::instance();
        QSignalSpy opened(window, &MainWin::openSequenceFinished);
        if (!opened.wait(60000) || !waitUntilIdle(window)
            || !dropUriList(window->IWNew(), fileUri(QFile::encodeName(picture)) + "\r\n").dropAccepted
            // The drop may wait for the picture module, which loads once the open sequence has ended.
            || !QTest::qWaitFor([window] { return window->SetButton()->isEnabled(); }, 60000))
            return;
        drainEvents();
        if (waitUntilIdle(window))
            m_window = window;
    }
    ~DroppedWindow()
    {
        closeMainWindows();
        m_platform.reset();
    }
    DroppedWindow(const DroppedWindow&) = delete;
    DroppedWindow& operator=(const DroppedWindow&) = delete;

    // Empty when the window did not open or refused the picture.
    MainWin* window() const { return m_window; }
    TestPlatform& platform() { return *m_platform; }

private:
    Scene m_scene;
    std::unique_ptr<TestPlatform> m_platform;
    MainWin* m_window = nullptr;
};
