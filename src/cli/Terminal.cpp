/*
 * Writes messages to stderr with each non-empty line behind the program's name, and turns native
 * paths back into text.
 */
#include "Terminal.h"

#include <QStringList>
#include <cstdio>

namespace Terminal {

void say(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Blank lines, including the empty piece after a trailing newline, print nothing.
        if (!line.isEmpty())
            std::fprintf(stderr, "sceneva: %s\n", qUtf8Printable(line));
    }
    std::fflush(stderr);
}

QString pathText(const std::filesystem::path& path)
{
    return QString::fromLocal8Bit(path.native().c_str());
}

} // namespace Terminal
