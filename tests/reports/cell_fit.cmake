# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
# Runs itself in the plant's locale (LANG=ru_RU.UTF-8), whatever ctest has.
tarvok_gtest(tarvok_reports_cell_fit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cell_fit_test.cpp ${CMAKE_CURRENT_LIST_DIR}/report_test_support.h
  LIBS tarvok_alarms_ui tarvok_dosing_ui)
add_dependencies(tarvok_reports_cell_fit_test tarvok-report)
