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
# A stripped program keeps the compiler's version notes in .comment; the
# package has no use for them either.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program ${CMAKE_INSTALL_LIBEXECDIR}/tarvok/tarvok ${CMAKE_INSTALL_BINDIR}/tarvok-sim
                      ${CMAKE_INSTALL_BINDIR}/tarvok-dbf ${CMAKE_INSTALL_BINDIR}/tarvok-report)
        set(path \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\")
        if(EXISTS \"\${path}\")
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${path}\"
                          COMMAND_ERROR_IS_FATAL ANY)
        endif()
      endforeach()
    endif()")
endif()
# The installed programs resolve every symbol at start and then make their
# relocation table read-only, as Debian builds its binaries.
foreach(program tarvok tarvok-sim tarvok-dbf tarvok-report)
  if(TARGET ${program})
    target_link_options(${program} PRIVATE LINKER:-z,relro LINKER:-z,now)
  endif()
endforeach()

# The operator's guide, one folder per language, found by the help window
# relative to the workstation's own folder.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/guide/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvok/guide)

# Manual pages carry the project's version, compressed as Debian wants them.
find_program(TARVOK_GZIP gzip REQUIRED)
set(tarvok_manual_pages)
foreach(page tarvok tarvok-report tarvok-dbf tarvok-sim)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
    COMMAND ${TARVOK_GZIP} -9 -n -f -k ${CMAKE_BINARY_DIR}/man/${page}.1
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1 VERBATIM)
  list(APPEND tarvok_manual_pages ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
# The Debian changelog of this native package, kept in step with project().
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog tarvok_changelog_top LIMIT_COUNT 1)
if(NOT tarvok_changelog_top MATCHES "^tarvok \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog does not start with version ${PROJECT_VERSION}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog COPYONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${TARVOK_GZIP} -9 -n -f -k ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(tarvok_package_docs ALL
  DEPENDS ${tarvok_manual_pages} ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${tarvok_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvok)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tarvok)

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
# Lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
  "Polls the plant's controller on a serial line, shows the link state and\n\
alarm events, records the event journal, the dosing protocol and a trend\n\
archive in daily dBASE files, and shows and prints journals, protocols, shift\n\
reports and trends. tarvok-report prints the reports without a display (for\n\
cron), tarvok-dbf prints the daily files as CSV, tarvok-sim plays the\n\
controller on a pseudo-terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build keeps its debug information; the operator's station does not need it.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What shlibdeps cannot see: the windowing plug-in Qt loads at run time, the
# fonts the reports name, and the folder tool the package's scripts use.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2, fonts-urw-base35")
# Qt's own buttons and dialogs in the interface language; without them Qt
# speaks English and the program runs on.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
