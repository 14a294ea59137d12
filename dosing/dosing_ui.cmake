# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The protocol viewer and the shift report's dialog and command.
add_library(tarvok_dosing_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/protocol_form.h
  ${CMAKE_CURRENT_LIST_DIR}/protocol_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rap_dlg_form.h
  ${CMAKE_CURRENT_LIST_DIR}/rap_dlg_form.cpp)
target_link_libraries(tarvok_dosing_ui PUBLIC
  Qt6::Widgets tarvok_dosing_shift_ui tarvok_reports_ui tarvok_widgets_ui
  tarvok_app_day_viewer_ui tarvok_app_window_helpers_ui tarvok_warnings)
