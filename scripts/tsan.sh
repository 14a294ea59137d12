#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
#
# Builds the tests that run the poll thread against the window thread into
# build-tsan/ with ThreadSanitizer and runs them there: the link, the poll
# thread, the journal, the task transfer and table (the table opened while
# the first read fills the snapshot) and the settings dialog. Any report
# fails the run.
#   scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."

tests=(
  tarvok_link_codec_test tarvok_link_exchange_test tarvok_link_supervisor_test
  tarvok_link_poll_thread_test tarvok_alarms_journal_test tarvok_task_transfer_test
  tarvok_table_form_test tarvok_options_apply_test tarvok_opt_form_test
  tarvok_app_main_form_link_test
)

scripts/configure.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVOK_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
# The link test talks to the simulator, which runs as a program of its own.
cmake --build build-tsan --target "${tests[@]}" tarvok-sim --parallel "$(nproc)"

pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
log=build-tsan/tsan-ctest.log
# A report aborts the test that shows it; the log is searched as well, in
# case a report comes from a child process whose exit status is not looked at.
# The simulator is started through fork and exec from a threaded test, which
# ThreadSanitizer would otherwise refuse.
status=0
(cd build-tsan && QT_QPA_PLATFORM=offscreen \
  TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 second_deadlock_stack=1 suppressions=$PWD/../scripts/tsan.supp" \
  ctest --output-on-failure --timeout 900 -R "$pattern") 2>&1 | tee "$log" || status=$?
if grep -q "WARNING: ThreadSanitizer" "$log"; then
  echo "ThreadSanitizer reported a problem (see $log)" >&2
  exit 1
fi
exit "$status"
