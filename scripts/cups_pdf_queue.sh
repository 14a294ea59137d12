#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
#
# Starts the CUPS scheduler when none is running and adds the cups-pdf queue
# the print test prints to. Safe to run again: a running scheduler and an
# existing queue are left as they are.
#   TARVOK_CUPS_QUEUE    queue name (default tarvok-pdf)
#   TARVOK_CUPS_PDF_DIR  where cups-pdf writes the queue's PDFs
#                        (default /var/spool/cups-pdf/tarvok)
set -euo pipefail

queue=${TARVOK_CUPS_QUEUE:-tarvok-pdf}
out=${TARVOK_CUPS_PDF_DIR:-/var/spool/cups-pdf/tarvok}
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

scheduler_running() {
  lpstat -r 2>/dev/null | grep -q "scheduler is running"
}

if ! scheduler_running; then
  $SUDO mkdir -p /run/cups
  $SUDO cupsd
  for _ in $(seq 50); do
    scheduler_running && break
    sleep 0.2
  done
  if ! scheduler_running; then
    echo "cups_pdf_queue.sh: cupsd did not start" >&2
    exit 1
  fi
fi

# Ghostscript, which cups-pdf runs on the job's PostScript, turns the second
# of two fonts with the same /FontName into a Type 3 font without its text
# (cairo names every subset of a font alike), so the PDF keeps the drawing but
# loses its text. This wrapper gives each font definition a name of its own.
gs_wrapper=/usr/local/lib/tarvok/cups-pdf-gs
$SUDO mkdir -p "$(dirname "$gs_wrapper")"
$SUDO tee "$gs_wrapper" >/dev/null <<'WRAPPER'
#!/bin/sh
# cups-pdf-gs GS LEVEL OUT IN: IN (PostScript) to the PDF OUT.
awk '/^\/FontName \/[^ ]+ def$/ { n++; sub(/ def$/, "-" n " def") } { print }' "$4" |
  "$1" -q -dCompatibilityLevel="$2" -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite \
    -sOutputFile="$3" -dAutoRotatePages=/PageByPage -dPDFSETTINGS=/prepress -
WRAPPER
$SUDO chmod 755 "$gs_wrapper"

# A device URI cups-pdf:/NAME makes cups-pdf read cups-pdf-NAME.conf instead
# of its global configuration; a fixed output directory lets the test find
# the job's file.
$SUDO mkdir -p "$out"
$SUDO chmod 1777 "$out"
printf 'Out %s\nAnonDirName %s\nLabel 0\nTitlePref 1\nGSCall %s %%s %%s "%%s" %%s\n' \
  "$out" "$out" "$gs_wrapper" | $SUDO tee "/etc/cups/cups-pdf-$queue.conf" >/dev/null

if ! lpstat -v "$queue" 2>/dev/null | grep -q "cups-pdf:/$queue\$"; then
  # lpadmin warns on every queue added that printer drivers are deprecated;
  # whatever else it says is passed on, and a failure stops the script.
  if ! said=$($SUDO lpadmin -p "$queue" -v "cups-pdf:/$queue" -E -P "$ppd" 2>&1); then
    printf '%s\n' "$said" | grep -v deprecated >&2 || true
    echo "cups_pdf_queue.sh: lpadmin could not add the queue $queue" >&2
    exit 1
  fi
  if [ -n "$said" ]; then printf '%s\n' "$said" | grep -v deprecated || true; fi
fi
# cairo's PostScript keeps each glyph's Unicode name, which the other
# converters drop.
$SUDO lpadmin -p "$queue" -o pdftops-renderer-default=pdftocairo
$SUDO cupsenable "$queue"
$SUDO cupsaccept "$queue"
echo "cups-pdf queue $queue writes to $out"
