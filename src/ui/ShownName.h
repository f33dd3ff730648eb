#pragma once

#include <QString>

// How a name that comes from a volume, a folder or a property list is shown: as text, with
// line breaks, control characters, invisible and bidirectional marks written out as escapes
// ("\n", "\xe2\x80\xae"), so that no name can hide part of itself or pass for another.
QString shownName(const QString& name);

// A tooltip that shows text exactly, even text that looks like markup.
QString plainToolTip(const QString& text);
