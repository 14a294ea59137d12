# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_dosing_shift_report_layout_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shift_report_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dosing_report_lines.h
  LIBS tarvok_dosing_ui)
