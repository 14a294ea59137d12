# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The child-window rules of the main window's MDI area, on their own so that
# every child window's library can close itself the same way.
add_library(tarvok_app_child_windows_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/child_windows.h
  ${CMAKE_CURRENT_LIST_DIR}/child_windows.cpp)
target_link_libraries(tarvok_app_child_windows_ui PUBLIC Qt6::Widgets tarvok_warnings)

# What the day viewers (journal, dosing protocol) share as child windows:
# closing, their messages, the day's file and printing through the preview.
add_library(tarvok_app_day_viewer_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/day_viewer.h
  ${CMAKE_CURRENT_LIST_DIR}/day_viewer.cpp)
target_link_libraries(tarvok_app_day_viewer_ui PUBLIC
  Qt6::Widgets tarvok_app_child_windows_ui tarvok_tables tarvok_reports_ui tarvok_warnings)
