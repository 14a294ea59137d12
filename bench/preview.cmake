# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The report preview's frame and page move on a short and a long report,
# beside one page painted alone in the same run.
add_executable(tarvok_preview_bench ${CMAKE_CURRENT_LIST_DIR}/preview_bench.cpp)
target_link_libraries(tarvok_preview_bench PRIVATE tarvok_alarms_ui benchmark::benchmark
  tarvok_warnings)
