#pragma once

#include "LoginScene.h"
#include "platform/FileHandle.h"

// The pictures a login-window mock-up shows: the artwork the system uses now, or what installing
// the dropped pictures would put in its place. The background is always the screen fitting's own
// result, so the mock-up shows exactly what an install writes; nothing is written anywhere.
class LoginSceneSource {
public:
    enum class Showing { Current, New };

    // What the user dropped and has not installed yet; empty where nothing was dropped.
    struct Dropped {
        FileHandle image;
        Picture logo;
    };

    LoginSceneSource(qint32 code, QSize screen, Dropped dropped);

    bool hasNewImage() const { return !m_dropped.image.isEmpty(); }
    bool hasNewLogo() const { return m_dropped.logo != nullptr; }
    QSize screen() const { return m_screen; }

    // The scene with its background drawn at size, which has the screen's proportions. "New"
    // takes the image and the logo each from the drop where there was one, else from the system.
    LoginScene scene(Showing showing, QSize size) const;

    // Fitted pictures are kept while their file stays the same; this drops them all.
    static void forgetFittedPictures();

private:
    // The file the system shows now: its own image, or on art-file systems the unpacked entry
    // the current-image preview reads. Empty when it cannot be resolved.
    FileHandle currentImage() const;
    Picture currentLogo() const;

    qint32 m_code;
    QSize m_screen;
    Dropped m_dropped;
};
