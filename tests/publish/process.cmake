# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The workstation against the simulator and a real Mosquitto broker: through
# outages and kills, with a broker that stops answering, and with one that
# forgets everything at a restart (and no archive published). An independent
# subscriber checks the daily files. The runs share nothing, so they go side
# by side.
foreach(run outages frozen forgetful)
  add_test(NAME tarvok_publish_${run}_test
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/mqtt_process_test.py ${CMAKE_BINARY_DIR} ${run})
  # The longest tests start first, so the others fill the cores beside them.
  set_tests_properties(tarvok_publish_${run}_test PROPERTIES TIMEOUT 180 COST 1000)
endforeach()

# TLS with a CA and certificates made by openssl: accepted; a wrong CA, host
# name or password reported once and retried with a growing pause. Each case
# has a broker of its own, and the cases run side by side.
add_test(NAME tarvok_publish_tls_test
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/mqtt_tls_test.py ${CMAKE_BINARY_DIR})
set_tests_properties(tarvok_publish_tls_test PROPERTIES TIMEOUT 120 COST 500)
