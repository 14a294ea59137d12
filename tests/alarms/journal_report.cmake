# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_alarms_journal_report_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/journal_report_test.cpp ${CMAKE_SOURCE_DIR}/tests/reports/report_test_support.h
  LIBS tarvok_alarms_ui)
