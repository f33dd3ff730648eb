#pragma once

#include "platform/FileHandle.h"

#include <QCoro/QCoroTask>

// Empties a folder recursively and keeps the folder itself. Links are removed as links; what they
// point to is never touched. Yields after each entry so the window stays responsive. An empty
// handle, a missing item or a plain file is left alone, and failed deletions are not reported.
QCoro::Task<> subfolderDeleteLoop(FileHandle folder);

// The folder emptied as above, then removed itself.
QCoro::Task<> removeWithContent(FileHandle item);
