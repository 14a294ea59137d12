# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_sim_request_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sim_request_test.cpp
  LIBS tarvok_sim)
