# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_archive_history_data_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/history_data_test.cpp
  LIBS tarvok_archive tarvok_archive)

# The window inside the workstation's main window.
tarvok_qttest(tarvok_archive_history_form_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/history_form_test.cpp
  LIBS tarvok_app_ui tarvok_archive_ui tarvok_archive)
