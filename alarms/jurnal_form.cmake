# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The journal viewer window.
add_library(tarvok_alarms_jurnal_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/jurnal_form.h
  ${CMAKE_CURRENT_LIST_DIR}/jurnal_form.cpp)
target_link_libraries(tarvok_alarms_jurnal_ui PUBLIC
  Qt6::Widgets tarvok_jurnal_texts tarvok_widgets_ui tarvok_tables tarvok_app_day_viewer_ui
  tarvok_reports_engine_ui tarvok_app_window_helpers_ui tarvok_warnings)
