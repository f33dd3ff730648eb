#pragma once

// The command line: the same volume session and jobs as the window, with no display. Its
// commands and exit statuses are in its help text (and the manual page).
namespace CommandLine {

// True when argv asks for the command line rather than the window.
bool wanted(int argc, char** argv);
// Runs it to the end; the process's exit status.
int run(int argc, char** argv);

} // namespace CommandLine
