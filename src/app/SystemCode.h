#pragma once

#include <QtGlobal>

// System version codes, one per generation of login artwork. The volume's session keeps the
// running system's code in SysVer, 0 until the version gate has decided.
namespace SystemCode {
constexpr qint32 None = 0;
constexpr qint32 Leopard = 105;
constexpr qint32 SnowLeopard = 106;
constexpr qint32 Lion = 107;
constexpr qint32 Lion74 = 1074;
constexpr qint32 MountainLion = 1080;

// The linen logo: 10.7 (any point release before 10.8), 10.7.4 and 10.8.
constexpr bool usesLinenLogo(qint32 code)
{
    return (code >= Lion && code < 108) || code == Lion74 || code == MountainLion;
}
// The applelogo.tif logo: 10.5 and 10.6.
constexpr bool usesTiffLogo(qint32 code)
{
    return code >= Leopard && code < Lion;
}
} // namespace SystemCode
