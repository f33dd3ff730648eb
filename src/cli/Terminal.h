#pragma once

#include <QString>
#include <filesystem>

// The command line's few ways of writing to the person: each line of a message on a line of its
// own on the error stream, behind the program's name.
namespace Terminal {

void say(const QString& text);
// A path as the person typed it, whatever its encoding.
QString pathText(const std::filesystem::path& path);

} // namespace Terminal
