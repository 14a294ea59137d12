# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# Small helpers the windows of every folder share: palette colours and
# centring on the first show.
add_library(tarvok_app_window_helpers_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/palette.h
  ${CMAKE_CURRENT_LIST_DIR}/palette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_placement.h
  ${CMAKE_CURRENT_LIST_DIR}/window_placement.cpp)
target_link_libraries(tarvok_app_window_helpers_ui PUBLIC Qt6::Widgets tarvok_warnings)
