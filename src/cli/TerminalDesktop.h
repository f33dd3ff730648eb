#pragma once

#include "platform/Desktop.h"

// No browser and nothing to bring forward without a window.
class TerminalDesktop : public Desktop {
public:
    void openUrl(const QUrl&) override {}
    void bringToFront() override {}
};
