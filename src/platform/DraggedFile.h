#pragma once

#include "FileHandle.h"

class QMimeData;

// The file of a drag's first item, named by its exact path bytes; empty when the drag carries
// no local file. File managers send text/uri-list, whose percent-encoding is decoded byte for
// byte: QUrl::toLocalFile() would replace a name that is not valid UTF-8.
FileHandle draggedFile(const QMimeData& data);
