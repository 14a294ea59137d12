#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
#
# Pictures for the README, taken from the real workstation running against the
# simulator on a virtual screen:
#   scripts/screenshots.sh [OUTDIR]        (default docs/)
# It runs scripts/setup.sh (which builds build/), or uses the binaries of
# TARVOK_BUILD_DIR when that is set. The workstation runs in a temporary
# working directory for SHOT_SECONDS (default 25) with a 100 ms poll pause, so
# the day's journal, dosing protocol and archive have records; then the keys
# an operator would press open the mimic, the journal with its print preview,
# the protocol and the history window. Needs xvfb-run, xdotool and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$(realpath -m "${1:-docs}")
if [ -z "${TARVOK_BUILD_DIR:-}" ]; then
  scripts/setup.sh
  BUILD=$ROOT/build
else
  BUILD=$(realpath "$TARVOK_BUILD_DIR")
fi
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
for bin in tarvok tarvok-sim; do
  [ -x "$BUILD/$bin" ] || { echo "$BUILD/$bin is not built" >&2; exit 1; }
done
mkdir -p "$OUT"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp lang/*.ini "$WORK/"
printf '[Data]\nComPort=1\nDelayTime=100\nLanguage=%s\n' "${SHOT_LANGUAGE:-Russian.ini}" \
  >"$WORK/tarvok.ini"

# Runs on the virtual screen: everything that needs the display is in here.
# The coordinates are those of the maximised main window on a 1280x1024 screen.
cat >"$WORK/session.sh" <<'EOF'
set -euo pipefail
cd "$WORK"
shot() { sleep "${2:-1.5}"; import -window root "$WORK/$1.png"; }
key() { xdotool key --clearmodifiers "$@"; }
click() { xdotool mousemove "$1" "$2" click 1; }
# A closed dialog leaves no window focused: each command key goes to the main
# window first.
press() { xdotool windowfocus --sync "$WID"; key "$1"; sleep 0.5; }

"$BUILD/tarvok-sim" --link "$WORK/plc" --log "$WORK/sim.log" --dose-every 5 >/dev/null &
SIM=$!
for _ in $(seq 50); do [ -e "$WORK/plc" ] && break; sleep 0.1; done
TARVOK_COM1="$WORK/plc" "$BUILD/tarvok" >"$WORK/tarvok.log" 2>&1 &
APP=$!
trap 'kill "$APP" "$SIM" 2>/dev/null || true' EXIT
sleep "$SHOT_SECONDS"
# Searched only now: the splash is a window of the same process.
WID=$(xdotool search --onlyvisible --pid "$APP" | tail -1)

shot mimic 0                       # the mimic opens with the main window
click 40 97                        # its Close button
click 1236 1009                    # the event strip's Expand
shot main
press F4                      # journal viewer: today through its calendar
key alt+Down; sleep 0.5; key Return
shot journal
key Tab space                      # Print: the report preview
shot preview 3
key Escape; sleep 0.5
press F5                      # protocol viewer, today
key alt+Down; sleep 0.5; key Return
shot protocol
press F3                      # history: today, the first doser
key Tab Down
shot history 3
press F7                      # plant status
shot live

kill "$APP"; wait "$APP" || true
kill "$SIM"; wait "$SIM" || true
EOF

export WORK BUILD SHOT_SECONDS="${SHOT_SECONDS:-25}"
export TARVOK_INI="$WORK/tarvok.ini" TARVOK_SPLASH_MS=300
if ! xvfb-run -a -s "-screen 0 1280x1024x24" bash "$WORK/session.sh"; then
  echo "the session failed; the workstation said:" >&2
  tail -n 20 "$WORK/tarvok.log" >&2 || true
  exit 1
fi

names=(main mimic journal preview protocol history live)
# A key that went nowhere leaves the screen as it was: every picture must
# differ from every other one in at least 5 % of its pixels (the clock and
# the strip alone change far fewer).
for ((i = 0; i < ${#names[@]}; i++)); do
  for ((j = i + 1; j < ${#names[@]}; j++)); do
    a=$WORK/${names[i]}.png b=$WORK/${names[j]}.png
    differ=$(compare -metric AE -fuzz 5% "$a" "$b" null: 2>&1 | awk '{printf "%d", $1}') || true
    if ((differ < 1280 * 1024 / 20)); then
      echo "${names[i]} and ${names[j]} show the same screen: a window did not open" >&2
      exit 1
    fi
  done
done

for name in "${names[@]}"; do
  # A palette of 256 colours keeps each picture well under 200 KB.
  convert "$WORK/$name.png" -colors 256 "PNG8:$OUT/$name.png"
  echo "$OUT/$name.png"
done
