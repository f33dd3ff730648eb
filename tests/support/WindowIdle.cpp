/*
 * Tears down the program's main windows for a fixture. It finds each one, waits until it is idle,
 * deletes it, then delivers the pending deferred deletions and resets the cached built-in
 * pictures.
 */
#include "WindowIdle.h"

#include "DrainEvents.h"

#include "artwork/BuiltinPictures.h"
#include "ui/MainWin.h"

#include <QApplication>
#include <QSignalSpy>

bool waitUntilIdle(MainWin* window, int limitMs)
{
    if (window->isIdle())
        return true;
    QSignalSpy idle(window, &MainWin::idle);
    // After a timeout isIdle() is asked once more, so a window that became idle without the spy
    // catching the signal still counts.
    return idle.wait(limitMs) || window->isIdle();
}

MainWin* findMainWin()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MainWin*>(window))
            return main;
    }
    return nullptr;
}

void closeMainWindows()
{
    drainEvents();
    while (MainWin* window = findMainWin()) {
        waitUntilIdle(window);
        delete window;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainEvents();
    BuiltinPictures::resetForTesting();
}
