/*
 * Prints each job step as one line on stderr; page 0 names the login image, any other page the
 * logo.
 */
#include "TerminalView.h"

#include "Terminal.h"

void TerminalView::showStatus()
{
    Terminal::say(QLatin1String(m_page == 0 ? "changing the login image ..." : "changing the login logo ..."));
}

void TerminalView::hideStatus()
{
    Terminal::say(QLatin1String("finished"));
}

// Only whether the preview holds a picture is reported, not anything about the picture itself.
void TerminalView::showCurrentImage(const Picture& preview)
{
    Terminal::say(QLatin1String(preview ? "read the current login image" : "the current login image cannot be read"));
}

void TerminalView::showCurrentLogo(const Picture& backdrop)
{
    Terminal::say(QLatin1String(backdrop ? "read the current login logo" : "the current login logo cannot be read"));
}
