#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the text modally; resumes the caller once the user has dismissed it.
    virtual QCoro::Task<> messageBox(const QString& text) = 0;
    // Ends the program with exit code 0 once the current handler has returned.
    virtual void quit() = 0;
};
