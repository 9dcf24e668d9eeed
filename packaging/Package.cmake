# The Debian package (cpack -G DEB, or `make package`): installs under /usr
# and declares what the programs need beyond their shared libraries (found
# by dpkg-shlibdeps): Qt's platform plugins and a D-Bus session bus. Without
# qt6-wayland Qt runs through XWayland on a Wayland desktop, so it is only
# recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qxrirovozer)
set(CPACK_PACKAGE_VENDOR "Tolvane Corporation")
set(CPACK_PACKAGE_CONTACT "QX RIRovozer maintainers <qxrirovozer@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Real-time display client of a data acquisition suite")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Real-time display client of a data acquisition suite\n Attaches to the setup, decode and data servers of a data acquisition suite\n on D-Bus and shows every reading live in list and chart pages. Comes with\n qxsetup, a demo suite.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QX_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, dbus, dbus-user-session | dbus-x11")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
