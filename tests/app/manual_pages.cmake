# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# The package's manual pages: read without groff warnings, with the tools'
# options. Skipped (77) where man is not installed.
add_test(NAME tarvok_manual_pages_test
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/manual_pages_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(tarvok_manual_pages_test PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
