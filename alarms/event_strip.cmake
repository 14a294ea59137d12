# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
# The main window's event strip: the capped line model (Qt Core) ...
add_library(tarvok_alarms_strip STATIC
  ${CMAKE_CURRENT_LIST_DIR}/event_strip.h
  ${CMAKE_CURRENT_LIST_DIR}/event_strip.cpp)
target_link_libraries(tarvok_alarms_strip PUBLIC Qt6::Core tarvok_platform tarvok_warnings)

# ... and the delegate that draws its lines.
add_library(tarvok_alarms_strip_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/event_strip_delegate.h
  ${CMAKE_CURRENT_LIST_DIR}/event_strip_delegate.cpp)
target_link_libraries(tarvok_alarms_strip_ui PUBLIC tarvok_alarms_strip Qt6::Widgets tarvok_warnings)
