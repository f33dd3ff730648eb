#pragma once

#include "platform/FileHandle.h"

#include <QCoro/QCoroTask>

// Empties a folder recursively and keeps the folder itself. Links are removed as links; what they
// point to is never touched. Yields after each entry so the window stays responsive. An empty
// handle, a missing item or a plain file is left alone. A failed deletion does not stop the
// loop; the answer is 0 when everything went, otherwise the errno of the first that failed, for
// callers that must not go on with something left behind.
QCoro::Task<int> subfolderDeleteLoop(FileHandle folder);

// The folder emptied as above, then removed itself.
QCoro::Task<> removeWithContent(FileHandle item);
