/*
 * Desktop done with Qt's desktop services and the application's top-level windows.
 */
#pragma once

#include "Desktop.h"

class QtDesktop : public Desktop {
public:
    void openUrl(const QUrl& url) override;
    void bringToFront() override;
};
