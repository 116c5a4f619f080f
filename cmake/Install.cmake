# What `cmake --install` puts under the prefix, and the Debian package that
# `cpack -G DEB` makes of the same files: the program, its manual, its
# manual page, and the copyright and changelog that Debian's rules ask of
# every package. Nothing of the tests or the benchmarks is installed.
include(GNUInstallDirs)

install(TARGETS orvante RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for its manual in ../share/orvante beside its bin folder.
install(FILES ORVA4.DOC DESTINATION ${CMAKE_INSTALL_DATADIR}/orvante)

# The manual page carries the project's version. It and the changelog are
# installed compressed, as Debian's rules ask, with gzip -9n: without a
# name or time stamp, so that two builds make the same bytes.
configure_file(doc/orvante.1.in ${PROJECT_BINARY_DIR}/orvante.1 @ONLY)
configure_file(doc/changelog ${PROJECT_BINARY_DIR}/changelog COPYONLY)
find_program(ORVANTE_GZIP gzip REQUIRED)
set(compressed)
foreach(document orvante.1 changelog)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${document}.gz
                     COMMAND ${ORVANTE_GZIP} -9nkf ${PROJECT_BINARY_DIR}/${document}
                     DEPENDS ${PROJECT_BINARY_DIR}/${document} VERBATIM)
  list(APPEND compressed ${PROJECT_BINARY_DIR}/${document}.gz)
endforeach()
add_custom_target(orvante_documents ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/orvante.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's folder of the package's documents is named for the package.
set(documents_folder ${CMAKE_INSTALL_DATADIR}/doc/orvante)
install(FILES doc/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${documents_folder})

set(CPACK_PACKAGE_NAME orvante)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen text file viewer and printing utility")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "ORVANTE shows text files of any size full-screen in a terminal, in a\n"
       "framed window with two scroll bars, moves through them by line, page\n"
       "and column, searches them with F3 and prints them through the system's\n"
       "spooler (lp or lpr). It keeps the 80 x 25 colour text screens, keys and\n"
       "mouse of the PC program it was, and ships its own manual.")
set(CPACK_PACKAGE_CONTACT "Seed 9c69623f maintainers <maintainers@users.noreply.c-seed-9c69623f.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # orvante_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime dependencies come from the binary's shared libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client | lpr")
# The program offered as the system's pager (/usr/bin/pager, with its
# manual page as pager(1)) below less, and withdrawn when it goes.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/postinst ${PROJECT_SOURCE_DIR}/cmake/debian/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
