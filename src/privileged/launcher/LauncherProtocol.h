#pragma once

#include <cerrno>

// What the launcher and the program that starts it agree on.
//
//   sceneva-launcher --root ROOT /bin/mv|/bin/cp -f SOURCE DESTINATION
//
// ROOT is the volume's root folder as the program opened it. SOURCE is a file of the calling
// user. DESTINATION is a path inside the volume, from its own "/": a login artwork file, or the
// folder that receives one under the source's name.
namespace LauncherProtocol {

inline constexpr char kRootOption[] = "--root";

// The one byte that says authorization has passed, the command was accepted, and it starts.
inline constexpr char kMarker = '\x06';

// Exit statuses. pkexec's own are 126 and 127. Only kRefused comes before the marker; every
// failure after it leaves the destination as it was.
inline constexpr int kDone = 0;
inline constexpr int kRefused = 64;      // not a command the launcher may carry out
inline constexpr int kReadOnly = 65;     // EROFS
inline constexpr int kNoSpace = 66;      // ENOSPC, EDQUOT
inline constexpr int kPermission = 67;   // EACCES, EPERM
inline constexpr int kInputOutput = 68;  // EIO
inline constexpr int kFailed = 69;       // any other reason; the launcher's standard error says which

inline constexpr int statusForError(int error)
{
    switch (error) {
    case EROFS:
        return kReadOnly;
    case ENOSPC:
    case EDQUOT:
        return kNoSpace;
    case EACCES:
    case EPERM:
        return kPermission;
    case EIO:
        return kInputOutput;
    default:
        return kFailed;
    }
}

} // namespace LauncherProtocol
