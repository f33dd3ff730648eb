#pragma once

#include "app/ArtworkLocations.h"
#include "platform/FileHandle.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QRect>

// The Kuchikkon family (Kuchikkon, Kuchikkon10_7_4, Kuchikkon10_8): the chosen login image
// fitted to the main screen and written where the running system version expects it. The
// versions differ only in their row of the artwork locations: a PNG texture in the image
// staging folder, or the two art-file entries, the same JPEG twice, in the unpacked entries.
class ScreenFitting {
public:
    enum class Result {
        Written,
        NoTargetFolder, // nothing written; not a failure
        // The chosen file no longer exists. Nothing is written rather than an empty black
        // picture, which would replace the user's login image with nothing; the install job
        // stops instead.
        PictureGone,
    };

    // Reads the screen from the platform. Throws MissingObject when the file exists but cannot
    // be read as a picture, a file handle cannot be obtained, or a file cannot be written.
    static QCoro::Task<Result> fit(ArtworkLocations locations, FileHandle picture);

    // The band of the picture that fills the screen: its whole width, the screen's proportions,
    // centred vertically. B = Sh·W ÷ Sw and T = (H − Sh·W ÷ Sw) ÷ 2 in real numbers, each then
    // truncated toward zero. A relatively wider picture gives a negative top and a band higher
    // than the picture: the result is letter-boxed.
    static QRect band(QSize picture, QSize screen);

    // The picture file fitted to the screen, with opaque black where the band reaches beyond
    // the picture; a null image when the file cannot be read as a picture.
    static QImage fitted(const FileHandle& picture, QSize screen);
    // The same band, drawn at size instead of the screen's own size: a smaller copy of what
    // fitted() gives, for showing it on another screen.
    static QImage fitted(const FileHandle& picture, QSize screen, QSize size);
};
