# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# Texts of section "Jurnal", shared by the journal viewer and tarvok-report.
add_library(tarvok_jurnal_texts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/jurnal_texts.h
  ${CMAKE_CURRENT_LIST_DIR}/jurnal_texts.cpp)
target_link_libraries(tarvok_jurnal_texts PUBLIC Qt6::Core tarvok_platform tarvok_warnings)
