# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_dosing_time_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/time_window_test.cpp
  LIBS tarvok_dosing)

tarvok_gtest(tarvok_dosing_shift_report_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shift_report_test.cpp
  LIBS tarvok_dosing_ui)
