# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
tarvok_qttest(tarvok_reports_preview_form_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/preview_form_test.cpp
  LIBS tarvok_alarms_ui)
# Needs the cups-pdf queue of scripts/cups_pdf_queue.sh (./test.sh sets it up).
tarvok_qttest(tarvok_reports_print_cups_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_cups_test.cpp
  LIBS tarvok_alarms_ui)

# Saves a picture of the preview window at 100 % showing a journal; not a test.
#   xvfb-run -a -s "-screen 0 1280x1024x24" build/tests/preview-shot out.png
add_executable(preview-shot ${CMAKE_CURRENT_LIST_DIR}/preview_shot.cpp)
target_link_libraries(preview-shot PRIVATE tarvok_alarms_ui tarvok_warnings)
set_target_properties(preview-shot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
