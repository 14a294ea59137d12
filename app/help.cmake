# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The help window and the operator's guide it shows (docs/guide/<language>/).
include(GNUInstallDirs)
add_library(tarvok_app_help_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/help_form.h
  ${CMAKE_CURRENT_LIST_DIR}/help_form.cpp)
target_link_libraries(tarvok_app_help_ui PUBLIC Qt6::Widgets tarvok_platform tarvok_warnings)
# The installed guide as seen from the installed workstation's folder, so
# that any installation prefix finds it.
file(RELATIVE_PATH tarvok_guide_from_program
  /prefix/${CMAKE_INSTALL_LIBEXECDIR}/tarvok /prefix/${CMAKE_INSTALL_DATADIR}/tarvok/guide)
target_compile_definitions(tarvok_app_help_ui PRIVATE
  TARVOK_GUIDE_FROM_PROGRAM="${tarvok_guide_from_program}")

# The build tree's copy beside build/tarvok, refreshed when a page changes.
file(GLOB_RECURSE tarvok_guide_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/guide/*)
set(tarvok_guide_copies)
foreach(page ${tarvok_guide_sources})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/docs/guide ${page})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/guide/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page} ${CMAKE_BINARY_DIR}/guide/${rel}
    DEPENDS ${page} VERBATIM)
  list(APPEND tarvok_guide_copies ${CMAKE_BINARY_DIR}/guide/${rel})
endforeach()
add_custom_target(tarvok_guide ALL DEPENDS ${tarvok_guide_copies})
add_dependencies(tarvok_app_help_ui tarvok_guide)
