#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
#
# Configures a build tree the first time with the given cache entries, and
# afterwards only when TARVOK_WERROR (ON in CI) differs from what the tree was
# configured with, so a tree built once by hand is still checked strictly.
#   scripts/configure.sh DIR [CMAKE_ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
werror=${TARVOK_WERROR:-OFF}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DTARVOK_WERROR="$werror" "$@"
elif ! grep -qx "TARVOK_WERROR:BOOL=$werror" "$dir/CMakeCache.txt"; then
  cmake -S . -B "$dir" -DTARVOK_WERROR="$werror"
fi
