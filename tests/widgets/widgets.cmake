# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_widgets_dbf_table_model_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dbf_table_model_test.cpp
  LIBS tarvok_widgets_ui Qt6::Test)

tarvok_qttest(tarvok_widgets_date_edit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/date_edit_test.cpp
  LIBS tarvok_widgets_ui)
