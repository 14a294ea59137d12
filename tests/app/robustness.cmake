# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The workstation killed, starved of disk, cut off and replugged while it
# polls the simulator.
tarvok_gtest(tarvok_app_robustness_sim_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/robustness_sim_test.cpp
  LIBS tarvok_tables Qt6::Core)
add_dependencies(tarvok_app_robustness_sim_test tarvok tarvok-sim tarvok-dbf)
set_tests_properties(tarvok_app_robustness_sim_test PROPERTIES COST 300)
