#pragma once

#include "platform/Picture.h"

// The five pictures shipped in the bundle's Resources folder. Each accessor keeps one picture
// for the whole run, so every caller gets the same instance: the main window tells "no new
// picture chosen" by identity with the NoIMG and NoLG instances. A picture that cannot be
// loaded gives an empty Picture, is not reported, and is tried again on the next request.
class BuiltinPictures {
public:
    static Picture NoIMG();
    static Picture NoLG();
    static Picture NoLG2();
    static Picture Dravik_Logo16x16();
    static Picture AboutScenevaBG3_640x300_Lion2();

    // Starts reading the pictures a start shows (NoIMG, NoLG, NoLG2, Dravik_Logo16x16) on a worker
    // thread, so that the window finds them read while it is still being made. An accessor called
    // before its read has ended waits for it; a read that failed is tried again there as usual.
    static void startReading();

    // Empties every slot and forgets reads in flight, so that each test loads from the Resources
    // folder it installed.
    static void resetForTesting();
};
