#pragma once

#include "platform/Picture.h"

#include <QCoro/QCoroTask>
#include <QString>

class ArtworkLocations;
class FileHandle;
class MissingObject;

// The small pictures of the login image and logo the system uses now.
class CurrentArtworkPreview {
public:
    // The current login image as the preview shows it. On art-file systems this first copies
    // and unpacks the system art file into the staging folder, which an install then works on.
    // Throws MissingObject when the file or picture cannot be obtained.
    static QCoro::Task<Picture> currentImage(const ArtworkLocations& locations);

    // The backdrop for the current-logo canvas. Throws MissingObject like currentImage().
    static Picture currentLogo(const ArtworkLocations& locations, const Picture& noLogo);

    // The preview of the picture in a file, as currentImage() shows it. Throws MissingObject
    // when the file cannot be read as a picture.
    static Picture previewOf(const FileHandle& source);
    // Fits by the longer side into a 256 square, drawn from the top-left into 256 x 160, so a
    // picture relatively taller than 1.6 : 1 is cut at the lower edge.
    static QImage fitImage(const QImage& source);
    // A logo smaller than the canvas is centred on light grey; a one-pixel logo (the installed
    // "no logo") shows noLogo; anything else is shown as it is.
    static Picture fitLogo(const Picture& logo, const Picture& noLogo);
    // A logo smaller than the canvas, centred unscaled on the light grey 90 x 90 frame.
    static QImage framedLogo(const QImage& logo);

    // The problem number an art-file system shows when its preview fails.
    static QString failureProblem(qint32 code);
    // The same, with the cause beside it where the failure was a step that told one; the cause
    // also goes to the log (standard error).
    static QString failureProblem(qint32 code, const MissingObject& failure);
};
