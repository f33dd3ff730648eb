#pragma once

#include <QString>
#include <cstring>

// The system's own words for an errno value, as a message shows them ("No space left on device").
inline QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
