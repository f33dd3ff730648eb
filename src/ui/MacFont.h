#pragma once

#include <QFont>

// The window's fonts are given as the Mac stored them: a family name ("Lucida Grande",
// "Arial", "Helvetica", "Gill", "System") and a size in Mac points. On the Mac one point is
// one unit of the window's coordinates, so the size is applied in pixels: Qt's points would
// make every text a third larger than the box drawn for it.
enum class FontStyle { Plain, Bold, Italic, BoldItalic };

QFont macFont(const char* storedFamily, int points, FontStyle style = FontStyle::Plain);
