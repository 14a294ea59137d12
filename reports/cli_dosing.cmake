# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# tarvok-report protocol and tarvok-report shift.
target_sources(tarvok_report_cli_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cli_protocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cli_shift.cpp)
target_link_libraries(tarvok_report_cli_ui PUBLIC tarvok_dosing_shift_ui)
