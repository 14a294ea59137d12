# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# SIGTERM with a modal window open in the running workstation, on Xvfb.
add_test(NAME tarvok_app_sigterm_modal_test
  COMMAND xvfb-run -a -s "-screen 0 1280x1024x24"
          bash ${CMAKE_CURRENT_LIST_DIR}/sigterm_modal_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(tarvok_app_sigterm_modal_test PROPERTIES TIMEOUT 120)
