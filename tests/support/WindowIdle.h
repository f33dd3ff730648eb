#pragma once

class MainWin;

// Waits, turning the event loop, until the window runs no sequence, for at most limitMs.
// A fixture calls it before deleting the window: deleting one with a sequence running is a
// programming error that ends the program.
bool waitUntilIdle(MainWin* window, int limitMs = 20000);
