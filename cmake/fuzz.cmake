# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# libFuzzer targets for every byte stream taken from outside (tests/fuzz/).
# Meant for a tree of its own: every library of the tree is instrumented for
# the fuzzer and built with AddressSanitizer and UndefinedBehaviorSanitizer,
# which a normal build must not be.
option(TARVOK_FUZZ "Build the libFuzzer targets in tests/fuzz/ (clang only)" OFF)
if(TARVOK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARVOK_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # Undefined behaviour must stop the run, or the fuzzer would not keep the
  # input that caused it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Target names from the rest of the tree resolve when the build is generated.
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/fuzz ${CMAKE_BINARY_DIR}/tests/fuzz)
endif()
