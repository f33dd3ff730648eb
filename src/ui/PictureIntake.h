#pragma once

#include "platform/Picture.h"

#include <QString>
#include <optional>

class FileHandle;

// The pictures a drop makes from the dropped file. Nothing here touches a window, so the drop
// handlers only decide what to show.
namespace PictureIntake {

// The 256 x 160 preview of a new login image, drawn from the top-left corner; empty when the
// file cannot be read as a picture (or is no file at all).
Picture imagePreview(const FileHandle& file);

struct NewLogo {
    Picture backdrop; // what the logo canvas shows
    Picture logo;     // what the install job will write
};
// Empty when the file cannot be read as a picture.
std::optional<NewLogo> newLogo(const FileHandle& file);

// The refusal message of a drop target, "ERR#601" or "ERR#603".
QString refusalText(const QString& errorNumber);

// Why no picture can be read: the picture module that could not be loaded, and the reason.
QString moduleProblemText();

} // namespace PictureIntake
