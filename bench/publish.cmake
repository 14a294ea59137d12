# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# Publishing to a local Mosquitto: the poll step's follow-up with publishing
# on and off, and a day of archive replayed while live events go out.
add_executable(tarvok_publish_bench ${CMAKE_CURRENT_LIST_DIR}/publish_bench.cpp)
target_link_libraries(tarvok_publish_bench PRIVATE tarvok_publish tarvok_dosing tarvok_archive
  tarvok_alarms benchmark::benchmark tarvok_warnings)
