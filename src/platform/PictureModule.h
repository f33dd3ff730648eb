#pragma once

#include <QFuture>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

class PhotoshopDecoder;
class PictureCodec;

// The picture modules: the code that needs libvips, and the Photoshop reader that needs
// ImageMagick, kept out of the program's executable because those libraries cost more start time
// and memory than the whole window, and the start never needs them. The picture module is loaded
// once per run, on a thread of its own, from beside the program's executable; the Photoshop module
// only when a Photoshop file is read.
class PictureModule {
public:
    struct Failure {
        std::filesystem::path file;
        QString reason;
    };

    // Where the program looks for a module: beside its executable, never in a folder that the
    // current directory or the environment chose. Empty for an executable without an absolute path.
    static std::filesystem::path besides(const std::filesystem::path& executable, const char* fileName);

    // Starts loading the module beside the platform's executable, on a thread of its own; does
    // nothing once a load has started. Call it on the user-interface thread.
    static void startLoading();
    // Finishes when the load has ended (starting it if needed): true when the codec is ready.
    // Already finished once loaded, so awaiting it then does not suspend. Asking for it, like
    // asking for the codec, tells a running load that a picture waits, so that it hands the
    // processor to that picture instead of warming the library up for later ones.
    static QFuture<bool> loaded();
    // Runs work once the load has ended, whatever came of it: at once when it has, otherwise on
    // the thread that loads, as soon as it has. Starts the load like loaded(). While the picture
    // libraries load, the dynamic loader holds a lock that every new thread takes, so a thread
    // made then waits for the whole load, and so does the thread that makes it: work that makes
    // one is run from here.
    static void whenLoaded(std::function<void()> work);
    // The codec, or nullptr when the module could not be loaded. Waits for a load that runs (the
    // load has a thread of its own, so a worker may wait for it), and loads here and now when
    // none has started.
    static const PictureCodec* codec();
    // Why there is no codec; empty while it loads or once it is there.
    static std::optional<Failure> failure();

    // The Photoshop decoder, loaded from beside the executable at the first call, on the calling
    // thread (one that may wait: never the user-interface thread); nullptr when it cannot be
    // loaded, and photoshopFailure() then says why. A failed load is not tried again.
    static const PhotoshopDecoder* photoshop();
    static std::optional<Failure> photoshopFailure();

    // A codec or decoder linked into the executable (tests, the fuzzer): used instead of any module.
    static void link(const PictureCodec* codec);
    static void linkPhotoshop(const PhotoshopDecoder* decoder);
    // Forgets the loads and what was linked, so that a test can load again from elsewhere. A
    // module once loaded stays mapped.
    static void resetForTesting();
};
