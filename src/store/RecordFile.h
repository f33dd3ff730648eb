#pragma once

#include <QMap>
#include <QString>
#include <optional>

class FileHandle;

// The program's own small records beside its backups (where a backup came from, what a history
// entry holds): flat property lists of a few hundred bytes. Empty when the file is missing, far
// larger than any record, or not such a list.
std::optional<QMap<QString, QString>> readRecordFile(const FileHandle& record);
