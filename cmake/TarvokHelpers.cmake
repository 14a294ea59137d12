# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# A window test is one file, and a third of its compile time went to parsing
# the same Qt Widgets headers: they come from one precompiled header. To use
# it every window test is compiled with the same definitions, so each links
# Print Support whether it needs it or not. QtTest stays out of the header:
# its definitions name each test's own folder. (GoogleTest files spend their
# time on templates and code, not on headers: a precompiled header measured
# no gain there.) A header that cannot be used is a warning (-Winvalid-pch),
# so a definition that breaks it shows instead of silently costing time.
add_library(tarvok_qttest_pch OBJECT ${CMAKE_SOURCE_DIR}/tests/support/precompiled.cpp)
target_link_libraries(tarvok_qttest_pch PRIVATE Qt6::Widgets Qt6::PrintSupport tarvok_warnings)
target_precompile_headers(tarvok_qttest_pch PRIVATE <QtCore> <QtGui> <QtWidgets>)

# GoogleTest's main with a QGuiApplication, for tests that prepare reports.
add_library(tarvok_gtest_gui_main OBJECT ${CMAKE_SOURCE_DIR}/tests/support/gui_gtest_main.cpp)
target_link_libraries(tarvok_gtest_gui_main PUBLIC Qt6::Gui GTest::gtest PRIVATE tarvok_warnings)

# tarvok_gtest(NAME [GUI] SOURCES source... LIBS lib...) — one GoogleTest
# executable under CTest; GUI gives it a QGuiApplication.
function(tarvok_gtest name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE tarvok_gtest_gui_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock tarvok_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVOK_BUILD_DIR=${CMAKE_BINARY_DIR};TARVOK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 300)
endfunction()

# tarvok_qttest(NAME source... LIBS lib...) — one QtTest executable (windows), offscreen.
function(tarvok_qttest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets Qt6::PrintSupport
    tarvok_warnings)
  target_precompile_headers(${name} REUSE_FROM tarvok_qttest_pch)
  target_compile_options(${name} PRIVATE -Winvalid-pch)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVOK_BUILD_DIR=${CMAKE_BINARY_DIR};TARVOK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 300)
endfunction()

# The version the command-line tools print for --version, taken from project().
add_library(tarvok_version INTERFACE)
target_compile_definitions(tarvok_version INTERFACE TARVOK_VERSION="${PROJECT_VERSION}")
