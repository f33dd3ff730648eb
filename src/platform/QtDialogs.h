#pragma once

#include "Dialogs.h"

class QtDialogs : public Dialogs {
public:
    QCoro::Task<> messageBox(QString text) override;
    QCoro::Task<QString> saveFileName(QString caption, QString suggestedName) override;
    void quit() override;
};
