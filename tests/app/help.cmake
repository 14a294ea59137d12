# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# Help → Contents in the real main window, with the built guide.
tarvok_qttest(tarvok_app_help_form_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/help_form_test.cpp
  LIBS tarvok_app_ui)
add_dependencies(tarvok_app_help_form_test tarvok_guide)
