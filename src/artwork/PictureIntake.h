#pragma once

#include "platform/FileHandle.h"
#include "platform/Picture.h"

#include <QString>
#include <optional>

class QDateTime;

// The pictures a drop makes from the dropped file. Nothing here touches a window, so the drop
// handlers only decide what to show.
namespace PictureIntake {

// The 256 x 160 preview of a new login image, drawn from the top-left corner; empty when the
// file cannot be read as a picture (or is no file at all).
Picture imagePreview(const FileHandle& file);

// A preview together with the file it was read from and that file's stamp, taken before the
// read. The stamp is empty where it cannot vouch for the content (FileHandle::settledStamp).
struct StampedPreview {
    Picture picture;
    FileHandle file;
    QByteArray stamp;
};
// now: the time the drop came, from the platform's clock.
StampedPreview stampedImagePreview(const FileHandle& file, const QDateTime& now);
// True when file is the one the preview was read from and it has not changed since, so reading
// it again would only give the same preview.
bool unchangedSince(const StampedPreview& preview, const FileHandle& file);

struct NewLogo {
    Picture backdrop; // what the logo canvas shows
    Picture logo;     // what the install job will write
};
struct LogoRead {
    std::optional<NewLogo> logo; // none when the file cannot be read as a picture
    bool readerMissing = false;  // because it is a Photoshop file and that module could not load
};
LogoRead newLogo(const FileHandle& file);

// The refusal message of a drop target, "ERR#601" or "ERR#603".
QString refusalText(const QString& errorNumber);

// Why no picture can be read: the picture module that could not be loaded, and the reason.
QString moduleProblemText();
// Why no Photoshop file can be read: the same for the Photoshop module.
QString photoshopProblemText();

} // namespace PictureIntake
