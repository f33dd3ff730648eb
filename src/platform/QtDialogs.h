/*
 * Dialogs built from Qt's own boxes, modal to the whole program yet awaited through their signals,
 * so the event loop keeps running.
 */
#pragma once

#include "Dialogs.h"

class QtDialogs : public Dialogs {
public:
    QCoro::Task<> messageBox(QString text) override;
    QCoro::Task<QString> saveFileName(QString caption, QString suggestedName) override;
    void quit() override;
    QCoro::Task<bool> confirm(QString text, QString accept) override;
    QCoro::Task<std::optional<std::filesystem::path>> chooseFolder(QString caption) override;
    // Yes, the default answer, means using it.
    QCoro::Task<bool> offerFoundBackup(QString text, std::filesystem::path folder) override;

    // The buttons of the found backup's question.
    static QString useFoundBackupText();
    static QString takeNewBackupText();
};
