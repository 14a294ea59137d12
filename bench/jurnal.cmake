# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The journal viewer opening a 20,000-entry day, offscreen; also shows a day
# in the workstation's window for screenshots.
add_executable(tarvok_jurnal_bench ${CMAKE_CURRENT_LIST_DIR}/jurnal_bench.cpp)
target_link_libraries(tarvok_jurnal_bench PRIVATE tarvok_app_ui tarvok_alarms_ui
  tarvok_alarms benchmark::benchmark tarvok_warnings)
