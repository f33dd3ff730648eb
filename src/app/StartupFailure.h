#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

// Every failure during start-up ends the same way: one message, then the program quits with
// code 0, through the main window's close handler when the window is open. The caller stops its
// own sequence after awaiting this.
QCoro::Task<> showStartupFailure(QString problem);

// The full text the user reads for a given problem.
QString startupFailureText(const QString& problem);

// "A problem has occurred. #104", the open sequence's own problem number, and friends.
QString problemText(const QString& number);

// How the program ends after such a failure. The window's start sets its Quit command, which
// closes the window so that its close handler still runs; without a front end's own, the
// platform's quit.
void setStartupQuit(std::function<void()> quit);
