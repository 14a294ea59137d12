#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
#
# The manual pages as the package installs them: groff reads them without a
# warning, each carries the built version, and every option a tool's --help
# names is in its page and the other way round.
#   manual_pages_test.sh BUILD_DIR
set -u
build="$1"
if ! command -v man >/dev/null; then
  echo "man is not installed (Debian package man-db)"
  exit 77
fi
version="$("$build/tarvok-dbf" --version | sed 's/^tarvok-dbf //')"
status=0
fail() { echo "FAIL: $*"; status=1; }

for page in tarvok tarvok-report tarvok-dbf tarvok-sim; do
  file="$build/man/$page.1.gz"
  [ -f "$file" ] || { fail "$file missing"; continue; }
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$page: $warnings"
  text="$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$file" 2>/dev/null)"
  grep -q "tarvok $version" <<<"$text" || fail "$page: no version $version"
  [ "$page" = tarvok ] && continue
  # Long options only: what --help and the page must agree on.
  from_help="$("$build/$page" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)"
  from_page="$(grep -o -- '--[a-z][a-z-]*' <<<"$text" | sort -u)"
  missing="$(comm -23 <(echo "$from_help") <(echo "$from_page") | tr '\n' ' ')"
  extra="$(comm -13 <(echo "$from_help") <(echo "$from_page") | tr '\n' ' ')"
  [ -z "$missing" ] || fail "$page: --help names options its page lacks: $missing"
  [ -z "$extra" ] || fail "$page: its page names options --help lacks: $extra"
done
[ $status = 0 ] && echo "manual pages agree with the tools"
exit $status
