#include "TerminalView.h"

#include <cstdio>

namespace {

void progress(const char* line)
{
    std::fprintf(stderr, "sceneva: %s\n", line);
    std::fflush(stderr);
}

} // namespace

void TerminalView::showStatus()
{
    progress(m_page == 0 ? "changing the login image ..." : "changing the login logo ...");
}

void TerminalView::hideStatus()
{
    progress("finished");
}

void TerminalView::showCurrentImage(const Picture& preview)
{
    progress(preview ? "read the current login image" : "the current login image cannot be read");
}

void TerminalView::showCurrentLogo(const Picture& backdrop)
{
    progress(backdrop ? "read the current login logo" : "the current login logo cannot be read");
}
