#pragma once

#include "platform/Dialogs.h"

#include <QStringList>

// The program's messages as lines on the error stream. Nothing waits for a person: a question is
// answered as the command asked beforehand, and the end of the program is only noted, for the
// command to finish with.
class TerminalDialogs : public Dialogs {
public:
    QCoro::Task<> messageBox(QString text) override;
    QCoro::Task<QString> saveFileName(QString caption, QString suggestedName) override;
    void quit() override;
    QCoro::Task<bool> confirm(QString text, QString accept) override;
    QCoro::Task<std::optional<std::filesystem::path>> chooseFolder(QString caption) override;
    // Never adopted unasked: says what was found and how to adopt it (--adopt), and declines.
    QCoro::Task<bool> offerFoundBackup(QString text, std::filesystem::path folder) override;

    // The answer to every question from now on; a command that asks none declines.
    void answerQuestions(bool yes) { m_answer = yes; }
    // Yes only to the question whose button is accept; every other question is declined.
    void answerOnly(QString accept) { m_onlyAccept = std::move(accept); }
    // The program was told to end, after a failure it has shown.
    bool quitAsked() const { return m_quitAsked; }
    // Every message shown, in order, for a JSON result.
    const QStringList& messages() const { return m_messages; }

private:
    bool m_answer = false;
    QString m_onlyAccept;
    bool m_quitAsked = false;
    QStringList m_messages;
};
