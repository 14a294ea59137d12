# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The workstation against the simulator and a real Mosquitto broker through
# outages and kills; an independent subscriber checks the daily files.
add_test(NAME tarvok_publish_process_test
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/mqtt_process_test.py ${CMAKE_BINARY_DIR})
# The longest tests start first, so the others fill the cores beside them.
set_tests_properties(tarvok_publish_process_test PROPERTIES TIMEOUT 240 COST 1000)

# TLS with a CA and certificates made by openssl: accepted; a wrong CA, host
# name or password reported once and retried with a growing pause.
add_test(NAME tarvok_publish_tls_test
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/mqtt_tls_test.py ${CMAKE_BINARY_DIR})
set_tests_properties(tarvok_publish_tls_test PROPERTIES TIMEOUT 120 COST 500)
