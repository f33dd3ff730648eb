#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Every failure during start-up ends the same way: one message, then the program quits with
// code 0, through the main window's close handler when the window is open. The caller stops its
// own sequence after awaiting this.
QCoro::Task<> showStartupFailure(QString problem);

// The full text the user reads for a given problem.
QString startupFailureText(const QString& problem);

// "A problem has occurred. #104", the open sequence's own problem number, and friends.
QString problemText(const QString& number);
