#pragma once

// The system files that hold the login artwork, as paths below a volume's System folder. Plain
// C++ with no library: the root-side launcher, the demo-volume maker and the tests include this
// one table too, and the launcher replaces nothing that is not named here.

#include <array>
#include <string>
#include <string_view>

namespace ArtworkPaths {

inline constexpr std::string_view SystemFolder = "System";

// 10.5 and 10.6
inline constexpr std::string_view JpegImage = "Library/CoreServices/DefaultDesktop.jpg";
inline constexpr std::string_view TiffLogo =
    "Library/CoreServices/SecurityAgentPlugins/loginwindow.bundle/Contents/Resources/applelogo.tif";
// 10.7
inline constexpr std::string_view TextureImage =
    "Library/Frameworks/AppKit.framework/Versions/C/Resources/NSTexturedFullScreenBackgroundColor.png";
// 10.7 to 10.8
inline constexpr std::string_view LinenLogo = "Library/PrivateFrameworks/LoginUIKit.framework/Versions/A/Frameworks/"
                                              "LoginUICore.framework/Versions/A/Resources/appleLinen.png";
// 10.7.4 and 10.8
inline constexpr std::string_view ArtFile = "Library/PrivateFrameworks/CoreUI.framework/Resources/SArtFile.bin";

// Version information, beside the artwork.
inline constexpr std::string_view VersionFile = "Library/CoreServices/SystemVersion.plist";

// Every file a privileged command may replace, over all supported versions.
inline constexpr std::array<std::string_view, 5> Replaceable = {JpegImage, TiffLogo, TextureImage, LinenLogo, ArtFile};

// A path of the table as seen from the volume's root, e.g. "System/Library/CoreServices/...".
inline std::string fromRoot(std::string_view path)
{
    return std::string(SystemFolder) + '/' + std::string(path);
}

} // namespace ArtworkPaths
