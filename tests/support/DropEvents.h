#pragma once

#include <QStringList>

class QWidget;

// Drags the files over target and drops them there, as the window system delivers a drop from
// the file manager: an enter, a move and the drop, each sent straight to the widget. Answers
// whether the widget accepted the drop.
bool dropFiles(QWidget* target, const QStringList& paths);
