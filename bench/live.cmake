# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The live view's update after a poll beside the poll step's own follow-up,
# in the workstation's main window offscreen.
add_executable(tarvok_live_bench ${CMAKE_CURRENT_LIST_DIR}/live_bench.cpp)
target_link_libraries(tarvok_live_bench PRIVATE tarvok_app_ui tarvok_live_ui
  benchmark::benchmark tarvok_warnings)
