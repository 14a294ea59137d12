# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_qttest(tarvok_dosing_protocol_form_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/protocol_form_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_support.h
  LIBS tarvok_app_ui)

tarvok_qttest(tarvok_dosing_rap_dlg_form_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rap_dlg_form_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_support.h
  LIBS tarvok_app_ui)

# Pictures of the protocol viewer and the shift report's dialog; not a test.
#   xvfb-run -a build/tests/protocol-shot DIR YYYY-MM-DD OUT_PREFIX
add_executable(protocol-shot ${CMAKE_CURRENT_LIST_DIR}/protocol_shot.cpp)
target_link_libraries(protocol-shot PRIVATE tarvok_app_ui tarvok_warnings)
set_target_properties(protocol-shot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
