#pragma once

#include "platform/FileHandle.h"
#include "platform/Picture.h"

#include <QtGlobal>

// System version codes, one per generation of login artwork.
namespace SystemCode {
constexpr qint32 None = 0;
constexpr qint32 Leopard = 105;
constexpr qint32 SnowLeopard = 106;
constexpr qint32 Lion = 107;
constexpr qint32 Lion74 = 1074;
constexpr qint32 MountainLion = 1080;
} // namespace SystemCode

// The program state the main window owns; the jobs read it from there.
struct ProgramState {
    FileHandle Pfad;     // the file chosen as the new login image
    FileHandle PfadLogo; // the file chosen as the new login logo
    Picture MyLogo;      // the picture of the new login logo
    qint32 SysVer = SystemCode::None;
};
