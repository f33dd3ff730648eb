#pragma once

#include <thread>

// Reads the system's font configuration on a thread of its own, started before the application
// object, so that it is read while Qt connects to the display. The process keeps one font
// configuration, which Qt otherwise reads only when the window's first text needs it, on the way
// to its first paint.
class FontConfigPreload {
public:
    FontConfigPreload();
    // Joins: Qt closes the font configuration when the application object goes, and the read must
    // have ended by then.
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

    // Waits until the configuration has been read.
    void join();

private:
    std::thread m_reader;
};
