# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# build/tarvok-report COMMAND --date YYYY-MM-DD ...: the workstation's reports
# as PDF, prepared-report file or print job, for cron.
add_library(tarvok_report_cli_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/report_cli.h
  ${CMAKE_CURRENT_LIST_DIR}/report_cli.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli_journal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli_history.cpp)
# The history chart is a widget: the tool runs a QApplication.
target_link_libraries(tarvok_report_cli_ui PUBLIC
  tarvok_reports_engine_ui tarvok_app tarvok_jurnal_texts tarvok_tables tarvok_platform
  tarvok_archive_history_ui tarvok_reports_ui Qt6::Widgets Qt6::PrintSupport tarvok_warnings)

add_executable(tarvok-report ${CMAKE_CURRENT_LIST_DIR}/tarvok_report_main.cpp)
target_link_libraries(tarvok-report PRIVATE tarvok_report_cli_ui tarvok_warnings)
target_link_libraries(tarvok_report_cli_ui PRIVATE tarvok_version)
