# Installing Brelkin the way a Linux program is installed (bin, the manual in
# the documentation folder, a desktop entry, AppStream data and a man page),
# and the Debian package built from that with `cpack -G DEB`.
include(GNUInstallDirs)

set(BRELKIN_APPSTREAM_ID org.example.brelkin)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

configure_file(${packaging}/${BRELKIN_APPSTREAM_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/${BRELKIN_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(${packaging}/brelkin.1 ${CMAKE_BINARY_DIR}/brelkin.1 @ONLY)
# Debian's manual pages and changelogs are compressed, without a time
# stamp so the package builds the same twice.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/brelkin.1.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/brelkin.1 > ${CMAKE_BINARY_DIR}/brelkin.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/brelkin.1
  COMMENT "Compressing the man page")
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${packaging}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${packaging}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(man_page ALL DEPENDS ${CMAKE_BINARY_DIR}/brelkin.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)

install(TARGETS brelkin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/Brelkin.pdf ${packaging}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brelkin)
install(FILES ${packaging}/brelkin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${BRELKIN_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/brelkin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brelkin)
set(CPACK_PACKAGE_VENDOR Tavrel)
set(CPACK_PACKAGE_CONTACT "Tavrel <brelkin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for sports-betting arbitrage")
set(CPACK_PACKAGE_DESCRIPTION "Brelkin reads the prices offered for the two outcomes of one event in
decimal, American or fractional form, shows each in all three forms with
its lay odds, tells whether the pair is an arbitrage and splits an
investment into two stakes that return the same whichever outcome wins.
It takes a bet exchange's commission into account, finds whole-amount
stakes and keeps a plain-text trade log, and a database of the same trades
that it settles, counts per bookmaker, charts and exports as CSV.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt, GMP and C++ run-time libraries come from dpkg-shlibdeps; GMP is
# named too, since the multi-way window cannot price without it. The fonts
# are loaded by name and file, so no library link names them. Qt loads the
# SQLite driver of the trade database as a plug-in, which no link names
# either; Qt Charts is named as well, since its licence (GPL-3.0 only) is
# a term of the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, fonts-liberation2, libgmp10, libgmpxx4ldbl, libglpk40, libqt6sql6-sqlite, libsqlite3-0, libssl3, libqt6charts6, libqt6concurrent6")
# Opens the manual and the trade log.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
