# The Debian package, made by CPack (scripts/package). It installs under /usr; every file the
# program writes goes to the user's own folders, so it runs for a user who cannot write there.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillory)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Personal organiser for the tray: reminders, launcher, contacts, diary, mail")
set(CPACK_PACKAGE_CONTACT "Quillory maintainers <support@quillory.invalid>")
# Installed into /usr with DESTDIR, so that what the install writes into files (the desktop
# entry's Exec) names /usr and not the folder the package is put together in. With DESTDIR the
# prefix is CPACK_INSTALL_PREFIX, whatever prefix the build tree was configured with.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Shipped without debugging symbols, as Debian packages are.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins Qt loads at run time, which dpkg-shlibdeps cannot see: the window system's platform
# plugins and the picture formats of contact pictures; and the icon theme the toolbars fall
# back on where the desktop has none.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins, adwaita-icon-theme")
# Installing (and so packaging) never builds: scripts/package builds first, and the installed
# copy's test packages the tree the suite was built from without touching it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
