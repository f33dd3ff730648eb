#include "FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

FontConfigPreload::FontConfigPreload()
    // fontconfig sets its configuration atomically: should Qt ask first, each reads one and the
    // first one set stays.
    : m_reader([] { FcInit(); })
{
}

FontConfigPreload::~FontConfigPreload()
{
    join();
}

void FontConfigPreload::join()
{
    if (m_reader.joinable())
        m_reader.join();
}
