#pragma once

#include "app/VolumeFinder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

class FileHandle;

// What the command line tells of volumes, as JSON objects; the text form is the same facts one
// per line. Reading only: nothing on the volume or in its working folder is changed.
namespace VolumeReport {

// A file: where it is, whether it is there, its size, its picture's pixel size where it is a
// picture, and its SHA-256.
QJsonObject file(const FileHandle& file);

// The open volume: its name, root, key and access, its system, the working folder, the current
// login image and logo, and the backups with where they came from. code is the version gate's
// answer, empty for a system the program does not serve.
QJsonObject status(std::optional<qint32> code);

// The Mac OS X volumes found, with their keys and whether they have backups; one that did not
// answer in time is listed with what is known of it.
QJsonArray volumes(const std::vector<VolumeCandidate>& found, bool homePerVolume);

// "key: value" lines, nested objects indented, for people.
QString text(const QJsonObject& object, int indent = 0);

} // namespace VolumeReport
