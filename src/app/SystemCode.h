#pragma once

#include <QtGlobal>

// System version codes, one per generation of login artwork. The main window keeps the running
// system's code in SysVer, 0 until the version gate has decided.
namespace SystemCode {
constexpr qint32 None = 0;
constexpr qint32 Leopard = 105;
constexpr qint32 SnowLeopard = 106;
constexpr qint32 Lion = 107;
constexpr qint32 Lion74 = 1074;
constexpr qint32 MountainLion = 1080;
} // namespace SystemCode
