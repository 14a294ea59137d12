#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
#
# Builds the libFuzzer targets into build-fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each over its seed corpus in
# tests/fuzz/corpus/<target>/: every seed once, then a bounded fuzzing run.
#   scripts/fuzz.sh [SECONDS [TARGET...]]   SECONDS per target (default 15)
# New inputs the run finds go to build-fuzz/fuzz/work/<target>/, never into
# the source tree; a crashing input is left in build-fuzz/fuzz/artifacts/ and
# the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-15}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(fuzz_reply fuzz_dbf fuzz_profile fuzz_frp fuzz_sim_request)
fi

# As in setup.sh: a fresh clone elsewhere reuses what ccache already holds.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ scripts/configure.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARVOK_FUZZ=ON -DTARVOK_BENCHMARKS=OFF
cmake --build build-fuzz --target "${targets[@]}" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
# Qt keeps process-lifetime allocations on purpose; leaks are not findings.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
out=build-fuzz/fuzz
mkdir -p "$out/artifacts"
for t in "${targets[@]}"; do
  seeds=tests/fuzz/corpus/$t
  work=$out/work/$t
  mkdir -p "$work"
  if ! "$out/$t" -artifact_prefix="$out/artifacts/$t-" "$seeds"/* >"$out/$t.log" 2>&1; then
    tail -n 60 "$out/$t.log" >&2
    echo "$t: a seed fails; the input is in $out/artifacts/" >&2
    exit 1
  fi
  echo "== $t: $(ls "$seeds" | wc -l) seeds pass"
  echo "== $t: fuzzing for ${seconds}s"
  status=0
  "$out/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$t-" "$work" "$seeds" >"$out/$t.log" 2>&1 || status=$?
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)|#[0-9]+[[:space:]]+DONE" "$out/$t.log" || true
  if ((status != 0)); then
    tail -n 60 "$out/$t.log" >&2
    echo "$t: a finding; the input is in $out/artifacts/" >&2
    exit 1
  fi
done
