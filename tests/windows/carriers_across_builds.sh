#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# A message hidden by the Linux build is read by the Windows build, and the
# other way round: both formats, PNG and BMP, with messages, passwords and
# file names beyond ASCII.
#
#   carriers_across_builds.sh LINUX_CLI WINDOWS_CLI.exe COVERS_DIR
#
# COVERS_DIR holds the pinned test pictures; the Windows program runs under
# Wine through wine_run.sh.
set -euo pipefail

linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
covers=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/wine_run.sh
# wine_run.sh finds the build's Wine prefix from the folder it starts in;
# this test works in a folder of its own.
export LUMENKEEP_WINEPREFIX=${LUMENKEEP_WINEPREFIX:-$(dirname "$(dirname "$windows_cli")")/wineprefix}
# Arguments and file names reach Wine as UTF-8.
export LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/lumenkeep-across.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Each message ends in bytes a text-mode stream would change (CR LF, a lone
# LF, Ctrl-Z) so that any translation on the way shows.
printf 'Grüße aus Köln – 秘密のメモ 🗝\r\nzweite Zeile\n\x1a' >message.bin
printf 'pässwörd ключ 鍵\n' >password.txt

run_linux() { "$linux_cli" "$@"; }
run_windows() { "$wine_run" "$windows_cli" "$@"; }

for cover in rgb.png rgb.bmp; do
  extension=${cover##*.}
  for format in default sealed; do
    sealed=(); [ "$format" = sealed ] && sealed=(--sealed)
    for direction in linux-to-windows windows-to-linux; do
      writer=run_linux reader=run_windows
      [ "$direction" = windows-to-linux ] && writer=run_windows reader=run_linux
      name="Träume $format 夢.$extension"
      cp "$covers/$cover" "$name"
      if ! $writer hide "$name" "${sealed[@]}" --message-file message.bin --password-file password.txt \
          >hide.out 2>&1; then
        fail "$direction $cover $format: hide failed: $(cat hide.out)"
        continue
      fi
      if ! $reader reveal "$name" --password-file password.txt >revealed.bin 2>reveal.err; then
        fail "$direction $cover $format: reveal failed: $(cat reveal.err)"
        continue
      fi
      if cmp -s message.bin revealed.bin; then
        echo "ok: $direction $cover $format"
      else
        fail "$direction $cover $format: the revealed bytes differ: $(od -c revealed.bin | head -3)"
      fi
      rm -f "$name"
    done
  done
done

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
