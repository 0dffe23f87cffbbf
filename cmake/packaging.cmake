# Installing Tandrel like any desktop program (cmake --install, DESTDIR) and packaging it as a
# .deb (cpack -G DEB). The program finds its private library through its RUNPATH and its
# language files in ../share/tandrel beside its folder.
include(GNUInstallDirs)

set(TANDREL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/tandrel)
file(RELATIVE_PATH TANDREL_BIN_TO_LIB /${CMAKE_INSTALL_BINDIR} /${TANDREL_PRIVATE_LIBDIR})
set_target_properties(tandrel PROPERTIES INSTALL_RPATH "$ORIGIN/${TANDREL_BIN_TO_LIB}")

install(TARGETS tandrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vxtool LIBRARY DESTINATION ${TANDREL_PRIVATE_LIBDIR})
install(FILES ${TANDREL_DATA} DESTINATION ${CMAKE_INSTALL_DATADIR}/tandrel)
install(FILES data/tandrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/tandrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(data/org.tandrel.Tandrel.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/data/org.tandrel.Tandrel.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/org.tandrel.Tandrel.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# D-Bus starts the program when a browser's "Show in folder" finds no file manager running.
# The file has a name of its own: other file managers install org.freedesktop.FileManager1.service.
# It names the program by its full path, so it is written when the prefix is known (install
# --prefix may differ from the configured one).
install(CODE "
    set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/data/org.tandrel.Tandrel.FileManager1.service.in\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services/org.tandrel.Tandrel.FileManager1.service\"
        @ONLY)
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services/org.tandrel.Tandrel.FileManager1.service\")
")

# The manual page, and the copyright file and changelog every Debian package carries.
find_program(GZIP gzip REQUIRED)
set(TANDREL_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
configure_file(data/doc/tandrel.1 ${TANDREL_DOC_DIR}/tandrel.1 @ONLY)
configure_file(data/doc/changelog.in ${TANDREL_DOC_DIR}/changelog @ONLY)
add_custom_command(
    OUTPUT ${TANDREL_DOC_DIR}/tandrel.1.gz ${TANDREL_DOC_DIR}/changelog.gz
    COMMAND ${GZIP} -9nf -k ${TANDREL_DOC_DIR}/tandrel.1 ${TANDREL_DOC_DIR}/changelog
    DEPENDS ${TANDREL_DOC_DIR}/tandrel.1 ${TANDREL_DOC_DIR}/changelog)
add_custom_target(tandrel_docs ALL DEPENDS ${TANDREL_DOC_DIR}/tandrel.1.gz
                                           ${TANDREL_DOC_DIR}/changelog.gz)
add_dependencies(tandrel tandrel_docs)
install(FILES ${TANDREL_DOC_DIR}/tandrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/doc/copyright ${TANDREL_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tandrel)

set(CPACK_PACKAGE_NAME tandrel)
set(CPACK_PACKAGE_VENDOR "Tandrel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-panel file manager")
set(CPACK_PACKAGE_HOMEPAGE_URL "")
set(CPACK_PACKAGE_CONTACT "Tandrel developers <developers@tandrel.org>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The synopsis is the summary above; CPack indents these lines below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two folders side by side, worked on from the keyboard: copy, move, delete,
rename and create folders between them with the function keys; zip archives
with the traditional zip password, in-place file encryption and checksum
files; archives of many kinds opened like folders and packed in a chosen format.
English or Hungarian interface, forty visual styles.")
# The libraries the program links (libarchive13 among them) come from dpkg-shlibdeps; what it
# loads at run time (SVG icons, picture formats, the file icon theme, the Wayland platform of
# GNOME and Plasma sessions) is named here. 7-Zip reads and writes the encrypted 7z archives
# libarchive cannot.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${TANDREL_PRIVATE_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6svg6, qt6-image-formats-plugins, qt6-wayland, adwaita-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, gvfs, fonts-dejavu-core, 7zip")
include(CPack)
