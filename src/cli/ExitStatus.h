#pragma once

// The command line's exit statuses, as its help and manual page list them.
namespace ExitStatus {
constexpr int Success = 0;
constexpr int Failed = 1;     // a step failed, or the volume cannot be worked on; the cause is on stderr
constexpr int Usage = 2;      // the command line itself is wrong
constexpr int Refused = 3;    // the password was refused or cancelled, or the launcher refused the command
constexpr int ReadOnly = 4;   // the volume is mounted read-only; nothing was asked or changed
constexpr int Locked = 5;     // another Sceneva has this volume open
constexpr int BadPicture = 6; // the picture given cannot be read
} // namespace ExitStatus
