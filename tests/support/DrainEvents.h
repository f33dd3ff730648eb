#pragma once

#include <QCoreApplication>
#include <QEventLoop>

// Lets queued events, zero timers and the virtual pauses run until nothing is left to do, so
// a test can tell that something did NOT happen. Bounded by turns, not by time.
inline void drainEvents()
{
    for (int turn = 0; turn < 200; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
