#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
#
# Starts the installed workstation in its data folder: the daily journal,
# protocol and archive files and the language files live in the working
# directory, so the program must not start wherever a menu or a terminal
# happens to be. TARVOK_DATA_DIR chooses another folder.
set -e
# Found beside the launcher, so any installation prefix works.
prefix="$(dirname "$(readlink -f "$0")")/.."
dir="${TARVOK_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/tarvok}"
mkdir -p "$dir"
# Shipped language files are copied beside the daily files when missing or
# older than the shipped ones (a package upgrade brings new translations).
for f in "$prefix/@TARVOK_LANG_REL@"/*.ini; do
  [ -e "$f" ] || continue
  target="$dir/$(basename "$f")"
  if [ ! -e "$target" ] || [ "$f" -nt "$target" ]; then
    cp "$f" "$target"
  fi
done
cd "$dir"
exec "$prefix/@TARVOK_LIBEXEC_REL@/tarvok" "$@"
