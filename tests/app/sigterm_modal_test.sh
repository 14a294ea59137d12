#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
#
# The workstation on a real X server (Xvfb), polling the simulator, with a
# modal window open in its running main window, then SIGTERM: it must end
# as its exit menu ends it (status 0, the exit entry in the journal,
# settings written), not wait on the modal window.
#   sigterm_modal_test.sh BUILD_DIR        (run by CTest under xvfb-run)
set -euo pipefail
build=$1
unset QT_QPA_PLATFORM # the X server, not offscreen

fail() {
  echo "FAIL [$case]: $*" >&2
  exit 1
}

# Waits up to about 10 s for a visible window of the process titled $2.
await_window() {
  local pid=$1 title=$2
  for _ in $(seq 100); do
    if xdotool search --onlyvisible --pid "$pid" --name "$title" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}

run_case() {
  case=$1
  local keys=$2 modal=$3
  work=$(mktemp -d)
  "$build/tarvok-sim" --link "$work/plc" --log "$work/sim.log" >/dev/null 2>&1 &
  local sim=$!
  for _ in $(seq 50); do [ -e "$work/plc" ] && break; sleep 0.1; done
  (cd "$work" && TARVOK_INI="$work/tarvok.ini" TARVOK_COM1="$work/plc" TARVOK_SPLASH_MS=0 \
    exec "$build/tarvok" 2>"$work/stderr.txt") &
  local app=$!
  trap 'kill -9 '"$app $sim"' 2>/dev/null || true' EXIT

  await_window "$app" "Водозабор" || fail "no main window"
  # Polling before the modal window opens, so the poll thread is running.
  for _ in $(seq 100); do
    grep -q "reply read ok" "$work/sim.log" 2>/dev/null && break
    sleep 0.1
  done
  grep -q "reply read ok" "$work/sim.log" || fail "the workstation does not poll"

  local main
  main=$(xdotool search --onlyvisible --pid "$app" --name "Водозабор" | head -1)
  xdotool windowfocus --sync "$main"
  # shellcheck disable=SC2086 # the keys are words on purpose
  xdotool key --clearmodifiers $keys
  await_window "$app" "$modal" || fail "the modal window \"$modal\" did not open"
  [ ! -e "$work/tarvok.ini" ] || fail "settings written before the stop"

  kill -TERM "$app"
  local status=0
  for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app" 2>/dev/null && fail "still running 10 s after SIGTERM"
  wait "$app" || status=$?
  ((status == 0)) || fail "exit status $status: $(cat "$work/stderr.txt")"

  [ -s "$work/tarvok.ini" ] || fail "settings not written"
  # The closing journals its exit before it stops the poll thread, whose
  # last step may still journal after it: the entry is there once, not
  # necessarily last.
  local journal exits
  journal=$("$build/tarvok-dbf" "$work"/jur_*.dbf)
  exits=$(grep -c ",Выход из программы,2$" <<<"$journal" || true)
  ((exits == 1)) || fail "$exits exit entries in the journal: $journal"

  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
  trap - EXIT
  rm -rf "$work"
  echo "ok [$case]"
}

# The journal viewer (F4); Print with no day chosen: its message box.
run_case "message box over the journal viewer" "F4 Tab space" "Ошибка"
# A day chosen in the calendar, then Print: the report preview, a dialog
# with an event loop of its own.
run_case "report preview" "F4 alt+Down Return Tab space" "Предварительный просмотр"
