# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The printed dosing protocol and the shift report, as report templates.
add_library(tarvok_reports_dosing_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/layout_parts.h
  ${CMAKE_CURRENT_LIST_DIR}/protocol_report.h
  ${CMAKE_CURRENT_LIST_DIR}/protocol_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shift_report_layout.h
  ${CMAKE_CURRENT_LIST_DIR}/shift_report_layout.cpp)
target_link_libraries(tarvok_reports_dosing_ui PUBLIC tarvok_reports_engine_ui tarvok_warnings)
