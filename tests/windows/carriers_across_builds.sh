#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# A message hidden by the Linux build is read by the Windows build, and the
# other way round: both formats, PNG and BMP, with messages, passwords and
# file names beyond ASCII.
#
#   carriers_across_builds.sh LINUX_CLI WINDOWS_CLI.exe
#
# The covers are made with ImageMagick; the Windows program runs under Wine
# through wine_run.sh.
set -euo pipefail

linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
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
chmod 600 password.txt

# Noisy covers of each kind the formats treat apart: 8-bit RGB, RGBA and
# 16-bit PNG, 24-bit BMP.
convert -size 160x120 xc:gray +noise Random -depth 8 PNG24:rgb.png
convert -size 160x120 xc:gray +noise Random -alpha set -channel A -evaluate set 80% +channel -depth 8 PNG32:rgba.png
convert -size 160x120 xc:gray +noise Random -depth 16 PNG48:rgb16.png
convert -size 160x120 xc:gray +noise Random -depth 8 BMP3:rgb.bmp

run_linux() { "$linux_cli" "$@"; }
run_windows() { "$wine_run" "$windows_cli" "$@"; }

for cover in rgb.png rgba.png rgb16.png rgb.bmp; do
  extension=${cover##*.}
  for format in default sealed; do
    sealed=(); [ "$format" = sealed ] && sealed=(--sealed)
    for direction in linux-to-windows windows-to-linux; do
      writer=run_linux reader=run_windows
      [ "$direction" = windows-to-linux ] && writer=run_windows reader=run_linux
      name="Träume $format 夢.$extension"
      cp "$cover" "$name"
      if ! $writer hide "$name" "${sealed[@]}" --message-file message.bin --password-file password.txt \
          >hide.out 2>&1; then
        fail "$direction $cover $format: hide failed: $(cat hide.out)"
        continue
      fi
      # A writer that ends early (a Wine program whose server went away ends
      # with status 0) leaves the cover as it was: say so, rather than blame
      # the reader.
      if cmp -s "$cover" "$name"; then
        fail "$direction $cover $format: hide reported success but left the picture unchanged: $(cat hide.out)"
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
