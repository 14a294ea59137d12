#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
#
# Builds the Debian package, checks it with lintian, installs it with
# apt-get, starts the installed workstation under Xvfb against the installed
# simulator, takes a screenshot and removes the package again.
#   scripts/package_check.sh [SCREENSHOT.png]
# Needs root (apt-get). Uses build/ as ./run.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
shot="$(readlink -f "${1:-package-check.png}")"
scripts/setup.sh
(cd build && rm -f tarvok_*.deb && cpack -G DEB >/dev/null)
deb="$(ls "$PWD"/build/tarvok_*.deb)"
echo "Package: $deb"
# Debian's package checks: any error or warning stops here.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb"
  echo "lintian: no error or warning"
else
  echo "lintian is not installed: package not checked"
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive apt-get remove -y tarvok >/dev/null; echo "Package removed."' EXIT

work="$(mktemp -d)"
export HOME="$work/home" TARVOK_INI="$work/home/.config/tarvok.ini"
mkdir -p "$HOME/.config"
link="$work/plc"
tarvok-sim --link "$link" --log "$work/sim.log" &
sim=$!
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
export TARVOK_COM1="$link" TARVOK_SPLASH_MS=200

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  tarvok & app=$!
  sleep 6
  import -window root "'"$shot"'"
  kill -TERM $app; wait $app' || true
kill "$sim" 2>/dev/null || true
echo "Daily files in the installed program's data folder:"
ls "$HOME/.local/share/tarvok"
echo "Screenshot: $shot"
