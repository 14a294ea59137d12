# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# Reading the protocol back: the viewer's time window (shared with the data
# module) and the viewer's texts. Qt Core only.
add_library(tarvok_dosing_views STATIC
  ${CMAKE_CURRENT_LIST_DIR}/time_window.h
  ${CMAKE_CURRENT_LIST_DIR}/time_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol_texts.h
  ${CMAKE_CURRENT_LIST_DIR}/protocol_texts.cpp)
target_link_libraries(tarvok_dosing_views PUBLIC
  Qt6::Core tarvok_tables tarvok_platform tarvok_warnings)

# The shift report without windows: gathering, the working table and the
# report run, on the report engine (Qt Gui for text measuring).
add_library(tarvok_dosing_shift_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/shift_report.h
  ${CMAKE_CURRENT_LIST_DIR}/shift_report.cpp)
target_link_libraries(tarvok_dosing_shift_ui PUBLIC
  tarvok_dosing_views tarvok_dosing tarvok_reports_dosing_ui tarvok_warnings)
