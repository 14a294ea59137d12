# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The journal report of a 5,000-entry day: prepare, paint a page, PDF, report
# file save and load, each beside a same-run reference.
add_executable(tarvok_reports_bench ${CMAKE_CURRENT_LIST_DIR}/reports_bench.cpp)
target_link_libraries(tarvok_reports_bench PRIVATE tarvok_alarms_ui benchmark::benchmark
  tarvok_warnings)
