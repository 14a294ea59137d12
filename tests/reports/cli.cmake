# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_report_cli_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_test.cpp ${CMAKE_CURRENT_LIST_DIR}/report_test_support.h
  LIBS tarvok_reports_engine_ui)
add_dependencies(tarvok_report_cli_test tarvok-report)
target_link_libraries(tarvok_report_cli_test PRIVATE tarvok_version)
