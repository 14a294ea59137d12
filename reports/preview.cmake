# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The report preview window, its page preview and printing (Qt PrintSupport).
add_library(tarvok_reports_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/preview_pictures.h
  ${CMAKE_CURRENT_LIST_DIR}/preview_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_widget.h
  ${CMAKE_CURRENT_LIST_DIR}/preview_widget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_form.h
  ${CMAKE_CURRENT_LIST_DIR}/preview_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_print.h
  ${CMAKE_CURRENT_LIST_DIR}/report_print.cpp)
target_link_libraries(tarvok_reports_ui PUBLIC tarvok_reports_engine_ui Qt6::Widgets Qt6::PrintSupport
  tarvok_warnings)
