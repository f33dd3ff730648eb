#pragma once

#include <QString>

// Starts the program on the installed platform: claims the home folder (when another program
// already works on it, says so and makes no window), registers the file types, creates the
// application object with its menu bar and then the main window, whose open sequence runs from
// the event loop. The caller then runs the event loop.
void startProgram();

// What a start says when another running program already works on the same home folder.
QString homeInUseProblem();
