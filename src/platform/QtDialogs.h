#pragma once

#include "Dialogs.h"

class QtDialogs : public Dialogs {
public:
    QCoro::Task<> messageBox(QString text) override;
    void quit() override;
};
