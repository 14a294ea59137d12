# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# Protocol viewer and shift report on 20,000-record days, with same-run floors.
add_executable(tarvok_protocol_bench ${CMAKE_CURRENT_LIST_DIR}/protocol_bench.cpp)
target_link_libraries(tarvok_protocol_bench PRIVATE tarvok_dosing_ui benchmark::benchmark
  tarvok_warnings)
add_dependencies(tarvok_protocol_bench tarvok-report)
