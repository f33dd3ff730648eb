#pragma once

class MainWin;

// Waits, turning the event loop, until the window runs no sequence, for at most limitMs.
// A fixture calls it before deleting the window: deleting one with a sequence running is a
// programming error that ends the program.
bool waitUntilIdle(MainWin* window, int limitMs = 20000);

// The program's main window among the top-level widgets; null when there is none.
MainWin* findMainWin();

// What a fixture does before the platform its windows use goes, also when a check failed
// half-way: every main window is deleted once idle, what the deletions posted is delivered,
// and the built-in pictures are forgotten so the next start loads them anew.
void closeMainWindows();
