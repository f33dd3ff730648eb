#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class FileHandle;

// Whether a file is a whole art file: its header and entry table agree with its size, and every
// entry's data matches its checksum. Reads the whole file; meant for a backup about to be put
// back, where copying a damaged one would break the system's login window.
bool isWholeArtFile(const FileHandle& file);

// Whether a file is a whole art file that holds each named entry, whatever its bytes. Meant for a
// backup found elsewhere, before it is taken as this system's art file.
bool artFileNames(const FileHandle& file, const QStringList& names);

// Whether a file is a whole art file that holds each named entry exactly once, with exactly the
// given bytes. Meant for a freshly packed art file, before it replaces the system's.
bool artFileHolds(const FileHandle& file, const std::vector<std::pair<QString, QByteArray>>& entries);
