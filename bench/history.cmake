# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The history window on a 170,000-record archive day, offscreen; also opens
# a day in the workstation's window for /usr/bin/time -v and screenshots.
add_executable(tarvok_history_bench ${CMAKE_CURRENT_LIST_DIR}/history_bench.cpp)
target_link_libraries(tarvok_history_bench PRIVATE tarvok_app_ui tarvok_archive_ui
  tarvok_archive benchmark::benchmark tarvok_warnings)
