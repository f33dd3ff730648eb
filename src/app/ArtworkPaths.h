#pragma once

// The system files that hold the login artwork, as paths below a volume's System folder. Plain
// C++ with no library: the root-side launcher includes this table too, and replaces nothing
// that is not named here.

#include <array>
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

// Every file a privileged command may replace, over all supported versions.
inline constexpr std::array<std::string_view, 5> Replaceable = {JpegImage, TiffLogo, TextureImage, LinenLogo, ArtFile};

} // namespace ArtworkPaths
