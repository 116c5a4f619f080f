# What `cmake --install` puts under the prefix, and the Debian package that
# `cpack -G DEB` makes of the same files: the program, its manual and its
# manual page. Nothing of the tests or the benchmarks is installed.
include(GNUInstallDirs)

install(TARGETS orvante RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for its manual in ../share/orvante beside its bin folder.
install(FILES ORVA4.DOC DESTINATION ${CMAKE_INSTALL_DATADIR}/orvante)
# The manual page carries the project's version.
configure_file(doc/orvante.1.in ${PROJECT_BINARY_DIR}/orvante.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/orvante.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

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
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
