# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The workstation against the simulator and a real Mosquitto broker through
# outages and kills; an independent subscriber checks the daily files.
add_test(NAME tarvok_publish_process_test
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/mqtt_process_test.py ${CMAKE_BINARY_DIR})
set_tests_properties(tarvok_publish_process_test PROPERTIES TIMEOUT 240)
