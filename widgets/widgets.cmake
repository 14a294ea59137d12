# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# Editors and grids the viewers share: the calendar-only date editor and the
# grid model that reads a table on demand.
add_library(tarvok_widgets_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/date_edit.h
  ${CMAKE_CURRENT_LIST_DIR}/date_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dbf_table_model.h
  ${CMAKE_CURRENT_LIST_DIR}/dbf_table_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_view.h
  ${CMAKE_CURRENT_LIST_DIR}/grid_view.cpp)
target_link_libraries(tarvok_widgets_ui PUBLIC Qt6::Widgets tarvok_tables tarvok_warnings)
