#pragma once

#include <QUrl>

class Desktop {
public:
    virtual ~Desktop() = default;
    // Opens a web or mailto address in the user's default program; whether one was found is
    // not reported.
    virtual void openUrl(const QUrl& url) = 0;
    // Raises and activates every window of the program.
    virtual void bringToFront() = 0;
};
