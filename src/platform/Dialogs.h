#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <filesystem>
#include <optional>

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
    // Asks before a step the user must agree to; resumes with true when they chose the button
    // named accept, false for Cancel or a closed box. A fake that has no answer declines.
    virtual QCoro::Task<bool> confirm(QString text, QString accept);
    // A folder dialog; resumes with the folder chosen, or empty when the user cancelled. A fake
    // that has no answer cancels.
    virtual QCoro::Task<std::optional<std::filesystem::path>> chooseFolder(QString caption);
    // Asks whether to use the backup found in folder, as text describes it, as the originals;
    // the default button uses it, the other takes a new backup. A fake that has no answer
    // declines.
    virtual QCoro::Task<bool> offerFoundBackup(QString text, std::filesystem::path folder);
};
