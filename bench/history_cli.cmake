# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# tarvok-report history on a 170,000-record archive day, as a whole process,
# beside the tool's own start (--help) measured in the same run.
add_executable(tarvok_history_cli_bench ${CMAKE_CURRENT_LIST_DIR}/history_cli_bench.cpp)
target_link_libraries(tarvok_history_cli_bench PRIVATE tarvok_archive benchmark::benchmark
  tarvok_warnings)
add_dependencies(tarvok_history_cli_bench tarvok-report)
