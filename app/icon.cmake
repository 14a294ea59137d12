# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The menu entry's icon in the hicolor sizes, drawn by the program's own
# picture code at build time.
add_executable(tarvok-icon ${CMAKE_CURRENT_LIST_DIR}/icon_tool.cpp)
target_link_libraries(tarvok-icon PRIVATE tarvok_app_ui tarvok_warnings)
set_target_properties(tarvok-icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/icons/48x48/apps/tarvok.png
  COMMAND tarvok-icon ${CMAKE_BINARY_DIR}/icons
  DEPENDS tarvok-icon
  COMMENT "Drawing the program icon")
add_custom_target(tarvok_icons ALL DEPENDS ${CMAKE_BINARY_DIR}/icons/48x48/apps/tarvok.png)
