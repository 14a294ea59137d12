# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_reports_shift_report_layout_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shift_report_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dosing_report_lines.h
  LIBS tarvok_dosing_shift_ui)

tarvok_gtest(tarvok_reports_dosing_cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dosing_cli_test.cpp
  LIBS tarvok_dosing tarvok_reports_engine_ui)
add_dependencies(tarvok_reports_dosing_cli_test tarvok-report)
