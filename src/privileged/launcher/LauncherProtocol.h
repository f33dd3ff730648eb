#pragma once

// What the launcher and the program that starts it agree on.
namespace LauncherProtocol {

// Exit status for a refused command line, before the marker byte; pkexec's own are 126 and 127.
inline constexpr int kRefused = 64;
// The one byte that says authorization has passed and the command is starting.
inline constexpr char kMarker = '\x06';

} // namespace LauncherProtocol
