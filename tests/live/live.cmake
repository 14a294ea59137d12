# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_live_plant_view_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/plant_view_test.cpp
  LIBS tarvok_live)

# The live view inside the real main window, polling the simulator.
tarvok_qttest(tarvok_live_form_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/live_form_test.cpp
  LIBS tarvok_app_ui)
add_dependencies(tarvok_live_form_test tarvok-sim)
