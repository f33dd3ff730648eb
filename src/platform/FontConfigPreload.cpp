#include "FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

FontConfigPreload::FontConfigPreload()
    // fontconfig sets its configuration atomically: should Qt ask first, each reads one and the
    // first one set stays. A read that fails here leaves Qt to read it itself, as it always did,
    // and to report what it finds.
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
