#pragma once

#include "platform/FileHandle.h"

#include <QCoro/QCoroTask>

// Empties a folder recursively and keeps the folder itself. Links are removed as links; what they
// point to is never touched. Yields after each entry so the window stays responsive. An empty
// handle, a missing item or a plain file is left alone. A failed deletion does not stop the
// loop; where failure is given, it receives the errno of the first that failed (left as it was
// when everything went), for callers that must not go on with something left behind.
QCoro::Task<> subfolderDeleteLoop(FileHandle folder, int* failure = nullptr);

// The folder emptied as above, then removed itself.
QCoro::Task<> removeWithContent(FileHandle item);
