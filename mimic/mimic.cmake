# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
# The particle model (no Qt).
add_library(tarvok_mimic STATIC ${CMAKE_CURRENT_LIST_DIR}/bubbles.cpp)
target_link_libraries(tarvok_mimic PUBLIC tarvok_warnings)

# Transparent drawing and the station's pictures (Qt Gui, no widgets).
add_library(tarvok_mimic_drawing_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/gfxutil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp)
target_link_libraries(tarvok_mimic_drawing_ui PUBLIC tarvok_platform_raster_ui Qt6::Gui tarvok_warnings)

# The mimic diagram window.
add_library(tarvok_mimic_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mimic_picture.h
  ${CMAKE_CURRENT_LIST_DIR}/mimic_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mnemo_form.h
  ${CMAKE_CURRENT_LIST_DIR}/mnemo_form.cpp)
target_link_libraries(tarvok_mimic_ui PUBLIC tarvok_mimic tarvok_mimic_drawing_ui tarvok_platform tarvok_app_child_windows_ui
  tarvok_app_window_helpers_ui Qt6::Widgets tarvok_warnings)
