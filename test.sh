#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
#
# Installs what is missing, builds, and runs every test.
#   ./test.sh          the whole test suite of build/
#   ./test.sh --full   also the longer checks, each in a build tree of its own:
#                      every outside input under libFuzzer (build-fuzz/), the
#                      poll thread and the windows under ThreadSanitizer
#                      (build-tsan/), every test under AddressSanitizer and
#                      UndefinedBehaviorSanitizer (build-asan/)
set -euo pipefail
cd "$(dirname "$0")"
# ccache keys on paths relative to the checkout, so a fresh clone elsewhere
# (CI) reuses what an earlier build of the same sources compiled.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The window tests' precompiled header is cached too: ccache then keys on
# what the header holds, not on its timestamps.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
full=0
for arg in "$@"; do
  case "$arg" in
    --full) full=1 ;;
    *) echo "usage: $0 [--full]" >&2; exit 2 ;;
  esac
done

scripts/setup.sh
# Every C++ file as .clang-format lays it out.
scripts/format_check.sh
# The print test prints through CUPS into a cups-pdf queue.
scripts/cups_pdf_queue.sh
# Most of the suite's time is waiting: on the simulated line's pace, on
# brokers stopped and frozen on purpose, on timers. Four tests per core keep
# the cores busy; the longest test then sets the pace.
jobs=$(($(nproc) * 4))
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j "$jobs")
((full)) || exit 0

# Every outside input under libFuzzer for a short while, so a regression in a
# reader shows here (build-fuzz/, clang).
scripts/fuzz.sh 15
# The poll thread and the windows that share plant data with it under
# ThreadSanitizer (build-tsan/); any report fails.
scripts/tsan.sh

flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
scripts/configure.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTARVOK_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-asan --parallel "$(nproc)"
# Leak reports are off: Qt keeps process-lifetime allocations on purpose.
(cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure --timeout 900 -j "$jobs")
