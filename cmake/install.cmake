# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# cmake --install and the Debian package (cpack -G DEB).
include(GNUInstallDirs)
# Relative to the prefix: CPack installs under /usr whatever CMAKE_INSTALL_PREFIX says.
set(TARVOK_LIBEXEC_REL ${CMAKE_INSTALL_LIBEXECDIR}/tarvok)
set(TARVOK_LANG_REL ${CMAKE_INSTALL_DATADIR}/tarvok/lang)

# The workstation itself sits behind a launcher that chooses its data folder.
install(TARGETS tarvok RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tarvok)
configure_file(${CMAKE_SOURCE_DIR}/packaging/tarvok-launcher.sh
  ${CMAKE_BINARY_DIR}/packaging/tarvok @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/tarvok DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(tool tarvok-sim tarvok-dbf tarvok-report)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

file(GLOB tarvok_language_files ${CMAKE_SOURCE_DIR}/lang/*.ini)
install(FILES ${tarvok_language_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvok/lang)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tarvok.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvok)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tarvok developers <maintainers@users.noreply.c-seed-c8e56935.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Operator workstation for a charge-batching plant")
set(CPACK_PACKAGE_DESCRIPTION
  "Polls the plant's controller on a serial line, shows the link state and alarm events,\n\
records the event journal, the dosing protocol and a trend archive in daily dBASE files,\n\
and shows and prints journals, protocols, shift reports and trends.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build keeps its debug information; the operator's station does not need it.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What shlibdeps cannot see: the windowing plug-in Qt loads at run time, the
# fonts the reports name, and the folder tool the package's scripts use.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2, fonts-urw-base35")
include(CPack)
