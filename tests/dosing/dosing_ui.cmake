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
