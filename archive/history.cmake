# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# A day's archive read as one doser's trends (no widgets).
add_library(tarvok_archive_history STATIC
  ${CMAKE_CURRENT_LIST_DIR}/history_data.h
  ${CMAKE_CURRENT_LIST_DIR}/history_data.cpp)
target_link_libraries(tarvok_archive_history PUBLIC Qt6::Core tarvok_tables tarvok_platform tarvok_warnings)

# The history window and its chart; the chart is the one user of QCustomPlot.
add_library(tarvok_archive_history_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/history_chart.h
  ${CMAKE_CURRENT_LIST_DIR}/history_chart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/history_form.h
  ${CMAKE_CURRENT_LIST_DIR}/history_form.cpp)
target_link_libraries(tarvok_archive_history_ui PUBLIC
  tarvok_archive_history tarvok_widgets_ui tarvok_app_child_windows_ui tarvok_app_window_helpers_ui Qt6::Widgets Qt6::PrintSupport tarvok_warnings
  PRIVATE QCustomPlotQt6::QCustomPlotQt6)
