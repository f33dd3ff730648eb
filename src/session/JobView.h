#pragma once

#include "platform/Picture.h"

// What a job shows while it runs, implemented by each front end: the window shows it in its
// controls, the command line as lines on its error stream. The jobs never reach a control
// themselves, and say through this only what the person sees.
class JobView {
public:
    virtual ~JobView() = default;

    // The page the job works on: 0 the login image, 1 the login logo.
    virtual int page() const = 0;

    // The status line shown and drawn before the job's first step.
    virtual void showStatus() = 0;
    // The status line and the progress wheel hidden: the job has ended.
    virtual void hideStatus() = 0;
    // Nothing new is left to install.
    virtual void disableSet() = 0;

    virtual void showCurrentImage(const Picture& preview) = 0;
    virtual void showCurrentLogo(const Picture& backdrop) = 0;
    // The new image's preview: the picture to install, or the placeholder once it is in place.
    virtual Picture newImage() const = 0;
    virtual void showNewImage(const Picture& preview) = 0;
    // The new logo's backdrop: the picture dropped, or a placeholder.
    virtual Picture newLogo() const = 0;
    virtual void showNewLogo(const Picture& backdrop) = 0;
};
