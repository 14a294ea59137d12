# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_reports_engine_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_test.cpp ${CMAKE_CURRENT_LIST_DIR}/report_test_support.h
  LIBS tarvok_reports_ui tarvok_alarms_ui)
tarvok_gtest(tarvok_reports_frp_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frp_test.cpp ${CMAKE_CURRENT_LIST_DIR}/report_test_support.h
  LIBS tarvok_reports_ui tarvok_alarms_ui)
