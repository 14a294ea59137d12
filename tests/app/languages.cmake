# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# Child windows closed by their own buttons inside the real main window.
tarvok_qttest(tarvok_app_child_close_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/child_close_test.cpp
  LIBS tarvok_app_ui)

# The shell's small windows as drawn: picture transparency, attention panel,
# settings arrows.
tarvok_qttest(tarvok_app_look_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/look_test.cpp
  LIBS tarvok_app_ui)

# The shipped language files: complete, and every window shown in them.
tarvok_qttest(tarvok_app_languages_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/languages_test.cpp
  LIBS tarvok_app_ui tarvok_archive_ui)

# Pictures of every window in every shipped language, to look at by eye (not
# a test): tarvok_app_screenshots OUTDIR [LANGDIR].
add_executable(tarvok_app_screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
target_link_libraries(tarvok_app_screenshots PRIVATE tarvok_app_ui Qt6::Test tarvok_warnings)
target_compile_definitions(tarvok_app_screenshots PRIVATE TARVOK_LANG_DIR="${CMAKE_SOURCE_DIR}/lang")
set_target_properties(tarvok_app_screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
