#pragma once

#include <QString>

// How a start finds the volume and home folder it works on.
struct StartChoice {
    // No folder was given: when / holds no Mac system, the start looks among the mounted file
    // systems, and asks the user when it finds none or several.
    bool findVolume = false;
    // No home folder was given: each volume gets its own under $XDG_DATA_HOME/sceneva/volumes.
    bool homePerVolume = false;
};

// Starts the program on the installed platform: finds its volume as choice says, claims the home
// folder (when another program already works on it, says so and makes no window), registers the
// file types, creates the application object with its menu bar and then the main window, whose
// open sequence runs from the event loop. The caller then runs the event loop. With the default
// choice it works on exactly the root and home the platform was given.
void startProgram(StartChoice choice = {});

// What a start says when another running program already works on the same home folder.
QString homeInUseProblem();
