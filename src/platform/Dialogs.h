#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the text modally; resumes the caller once the user has dismissed it. The text is
    // taken by value: a coroutine may outlive the caller's temporary.
    virtual QCoro::Task<> messageBox(QString text) = 0;
    // Asks where to save a file, starting from suggestedName; resumes the caller with the chosen
    // path, or an empty one when the user cancelled.
    virtual QCoro::Task<QString> saveFileName(QString caption, QString suggestedName) = 0;
    // Ends the program with exit code 0 once the current handler has returned.
    virtual void quit() = 0;
};
