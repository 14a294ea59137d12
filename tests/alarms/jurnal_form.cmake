# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_qttest(tarvok_alarms_jurnal_form_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/jurnal_form_test.cpp
  LIBS tarvok_app_ui tarvok_alarms_ui tarvok_reports_ui)
