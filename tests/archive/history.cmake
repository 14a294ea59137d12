# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_archive_history_data_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/history_data_test.cpp
  LIBS tarvok_archive_history tarvok_archive)
