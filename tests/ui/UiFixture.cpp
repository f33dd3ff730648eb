/*
 * Sets up and tears down one window test's environment: a demo volume shared by all fixtures, a
 * temporary home with a Library/Preferences folder, and a TestPlatform built from both. The
 * destructor waits for each main window to go idle and deletes main and about windows. It then
 * flushes deferred deletes, and only after that drops the platform and resets built-in pictures.
 * openMainWin waits for the main window's open sequence for at most 20 seconds.
 */
#include "UiFixture.h"

#include "ui/AboutSceneva.h"
#include "artwork/BuiltinPictures.h"
#include "ui/MainWin.h"
#include "support/WindowIdle.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>

namespace {
// When this limit passes, openMainWin returns null instead of the window.
constexpr int kOpenSequenceLimitMs = 20000;
}

DemoVolume& UiFixture::volume()
{
    // A function-local static, so the volume is built once on first use and then shared by every
    // fixture in the process.
    static DemoVolume demo(QStringLiteral("10.6"));
    return demo;
}

UiFixture::UiFixture(const QString& executable)
{
    QDir().mkpath(m_home.path() + QStringLiteral("/Library/Preferences"));
    HostOptions options = TestPlatform::optionsFor(volume().root(), m_home.path());
    if (!executable.isEmpty())
        options.executable = executable.toStdString();
    // Reset both here and in the destructor, so no test starts with pictures another test left
    // behind.
    BuiltinPictures::resetForTesting();
    m_platform = std::make_unique<TestPlatform>(options);
}

UiFixture::~UiFixture()
{
    // Deleting the main window deletes the windows it owns, which are top-level windows too.
    QList<QPointer<QWidget>> windows;
    // The windows are held as QPointers because deleting a main window also deletes the windows it
    // owns; those pointers turn null, and the loop skips them.
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (QWidget* window : windows) {
        if (!window)
            continue;
        if (auto* main = qobject_cast<MainWin*>(window))
            waitUntilIdle(main);
        if (qobject_cast<MainWin*>(window) || qobject_cast<AboutSceneva*>(window))
            delete window;
    }
    // Runs the deleteLater requests the deleted windows left behind, before the platform they may
    // still use is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_platform.reset();
    BuiltinPictures::resetForTesting();
}

bool UiFixture::isValid() const
{
    return volume().isValid() && m_home.isValid();
}

MainWin* UiFixture::openMainWin()
{
    MainWin* window = MainWin::instance();
    QSignalSpy opened(window, &MainWin::openSequenceFinished);
    // QSignalSpy::wait runs the event loop until the signal arrives or the limit passes.
    if (!opened.wait(kOpenSequenceLimitMs))
        return nullptr;
    return window;
}

QRect windowRect(const MainWin* window, const QWidget* control)
{
    // Only the top-left corner is mapped into central-widget coordinates; the size stays the same.
    return QRect(control->mapTo(window->centralWidget(), QPoint(0, 0)), control->size());
}


