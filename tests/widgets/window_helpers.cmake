# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_qttest(tarvok_widgets_window_helpers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_helpers_test.cpp
  LIBS tarvok_widgets_ui)
