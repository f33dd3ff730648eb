#include "WindowIdle.h"

#include "ui/MainWin.h"

#include <QSignalSpy>

bool waitUntilIdle(MainWin* window, int limitMs)
{
    if (window->isIdle())
        return true;
    QSignalSpy idle(window, &MainWin::idle);
    return idle.wait(limitMs) || window->isIdle();
}
