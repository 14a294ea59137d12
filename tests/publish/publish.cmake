# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_gtest(tarvok_publish_config_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mqtt_config_test.cpp ${CMAKE_CURRENT_LIST_DIR}/payloads_test.cpp
  LIBS tarvok_publish)

tarvok_gtest(tarvok_publish_cursor_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_cursor_test.cpp
  LIBS tarvok_publish)
