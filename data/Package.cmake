# The Debian package, made by CPack from the install rules: `cpack -G DEB` in a build tree.
# It is always laid out under /usr, whatever prefix `cmake --install` uses; the policy written
# at install time then names the launcher under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sceneva)
set(CPACK_PACKAGE_VERSION ${SCENEVA_RELEASE_VERSION})
set(CPACK_PACKAGE_VENDOR Dravik)
set(CPACK_PACKAGE_CONTACT "Dravik <hello@sceneva.example>")
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Dravik <hello@sceneva.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.sceneva.example/")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[login window artwork changer for Mac OS X system volumes
Sceneva shows and changes what an old Mac OS X system (10.5 to 10.8) shows
at its login window: the full-screen login image and the logo on the login
panel. It works on a Mac OS X system volume under a folder, such as a
mounted disk from another machine.
.
A dropped picture is installed in the form the system version expects: a
JPEG, a PNG texture, or two entries of the system's art file. The system's
own artwork is backed up on the first run and can always be put back, and
the logo can be hidden. Every change to a system file replaces it whole,
through a small launcher that polkit's pkexec runs after the password
dialog.]=])

# The libraries the program links come from dpkg-shlibdeps. The rest is loaded at run time:
# pkexec and polkitd ask for the password and run the launcher; the TIFF reader is a Qt
# image-format plug-in. The X11 platform plug-in that shows the window lives in libqt6gui6, which
# the program links anyway; qt6-wayland adds the native Wayland one, XWayland does without it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pkexec, polkitd, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
