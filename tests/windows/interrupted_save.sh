#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Ctrl-C during a save of the Windows command-line tool, under Wine (which
# turns SIGINT into the console's Ctrl-C event): the tool ends as interrupted,
# the picture is as it was, and no temporary file is left beside it.
#
#   interrupted_save.sh LUMENKEEP-CLI.exe
set -euo pipefail

cli=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
export LUMENKEEP_WINEPREFIX=${LUMENKEEP_WINEPREFIX:-$(dirname "$(dirname "$cli")")/wineprefix}

work=$(mktemp -d "${TMPDIR:-/tmp}/lumenkeep-interrupt.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Large enough that writing the carrier takes seconds.
convert -size 4000x3000 xc:gray +noise Random -depth 8 PNG24:picture.png
cp picture.png original.png
head -c 1000000 /dev/urandom >message.bin
printf 'interrupted\n' >password.txt

"$here/wine_run.sh" "$cli" hide picture.png --sealed --message-file message.bin --password-file password.txt \
  >hide.out 2>&1 &
runner=$!

# Interrupt once the new picture is being written.
for _ in $(seq 600); do
  ls -A | grep -q 'lumenkeep-tmp' && break
  kill -0 "$runner" 2>/dev/null || break
  sleep 0.1
done
if ! ls -A | grep -q 'lumenkeep-tmp'; then
  wait "$runner" || true
  echo "FAIL: the save ended before it could be interrupted: $(cat hide.out)" >&2
  exit 1
fi
# wine_run.sh and Wine's loader exec the program, so the runner is the tool
# itself: only this test's tool is interrupted, not another test's.
kill -INT "$runner" || { echo "FAIL: no tool to interrupt" >&2; exit 1; }
status=0
wait "$runner" || status=$?

failed=0
# STATUS_CONTROL_C_EXIT (0xC000013A), as the exit status a shell sees.
if [ "$status" -ne 58 ]; then
  echo "FAIL: the tool ended with status $status, not as interrupted (58): $(cat hide.out)" >&2
  failed=1
fi
if ! cmp -s picture.png original.png; then
  echo "FAIL: the picture changed" >&2
  failed=1
fi
leftovers=$(ls -A | grep lumenkeep || true)
if [ -n "$leftovers" ]; then
  echo "FAIL: left behind: $leftovers" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "ok: interrupted save left the picture alone and nothing behind"
exit "$failed"
