# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The report engine: preparing templates into pages of primitives, painting
# them, PDF and prepared-report files; the journal layout and the table
# record source. Qt Gui for fonts and painting, no widgets.
add_library(tarvok_reports_engine_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/report.h
  ${CMAKE_CURRENT_LIST_DIR}/text_metrics.h
  ${CMAKE_CURRENT_LIST_DIR}/text_metrics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_prepare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbf_record_source.h
  ${CMAKE_CURRENT_LIST_DIR}/dbf_record_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/journal_report.h
  ${CMAKE_CURRENT_LIST_DIR}/journal_report.cpp)
target_link_libraries(tarvok_reports_engine_ui PUBLIC Qt6::Gui tarvok_tables tarvok_platform tarvok_warnings)
