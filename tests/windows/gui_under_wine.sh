#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows desktop program under Wine, driven by real key presses on a
# virtual display with a window manager (run it through tests/with_display.sh):
# a message typed and hidden with Encrypt is read back by the Linux build, and
# a message the Linux build hid comes out of Decrypt into the message field.
#
#   gui_under_wine.sh LUMENKEEP.exe LINUX_CLI [SCREENSHOT_DIR]
#
# With SCREENSHOT_DIR, the main window and the password dialog are saved there
# as windows-main.png and windows-password.png.
set -euo pipefail

exe=$(realpath "$1")
linux_cli=$(realpath "$2")
shots=${3:+$(realpath "$3")}
here=$(cd "$(dirname "$0")" && pwd)
# A Wine prefix of this test's own: the cleanup below stops its wineserver,
# and every Wine program of a prefix dies with its server, reporting success
# (status 0) to whoever started it. Other tests run theirs meanwhile in the
# build's shared prefix.
export LUMENKEEP_WINEPREFIX=${LUMENKEEP_WINEPREFIX:-$(dirname "$(dirname "$exe")")/wineprefix-desktop}
export LC_ALL=C.UTF-8

for tool in xdotool xclip import convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing" >&2; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "run me through tests/with_display.sh" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lumenkeep-wine-gui.XXXXXX")
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  WINEPREFIX=$LUMENKEEP_WINEPREFIX wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

password='Wine-Probe 42'
# A noisy picture with room for a few hundred bytes.
convert -size 240x160 xc:gray +noise Random -depth 8 PNG24:cover.png
cover=$work/cover.png
printf '%s\n' "$password" >password.txt
chmod 600 password.txt

# Waits up to 60 s for a visible window whose title matches; prints its id.
window_named() {
  local id
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window named '$1' appeared" >&2
  xdotool search --onlyvisible --name . getwindowname %@ >&2 2>/dev/null || true
  return 1
}

# Waits until no visible window matches the title.
window_gone() {
  for _ in $(seq 600); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "the window '$1' stayed open" >&2
  return 1
}

start_program() {
  "$here/wine_run.sh" "$exe" "$1" >program.log 2>&1 &
  program=$!
  main=$(window_named "$1 – Lumenkeep")
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  sleep 0.5
}

close_program() {
  xdotool key --clearmodifiers alt+c
  wait "$program" || { echo "the program ended with status $?" >&2; cat program.log >&2; return 1; }
  program=
}

shoot() {
  [ -n "$shots" ] || return 0
  import -window root "$shots/$1"
}

# ---- Encrypt: typed in the window, read by the Linux build ---------------------
cp "$cover" "Bild für Wine.png"
start_program "Bild für Wine.png"
message='Typed under Wine: hello, Lumenkeep 123'
xdotool type --delay 40 "$message"
sleep 0.3
shoot windows-main.png
xdotool key --clearmodifiers alt+e
dialog=$(window_named "Enter Password")
xdotool type --delay 40 "$password"
xdotool key Tab
xdotool type --delay 40 "$password"
sleep 0.3
shoot windows-password.png
# Shown and masked again (the field's mask character switched in place): the
# password typed stays what is used.
xdotool key --clearmodifiers alt+s
sleep 0.3
shoot windows-password-shown.png
xdotool key --clearmodifiers alt+s
sleep 0.3
xdotool key Return
window_gone "Enter Password"
revealed=
for _ in $(seq 300); do
  if revealed=$("$linux_cli" reveal "Bild für Wine.png" --password-file password.txt 2>/dev/null); then break; fi
  sleep 0.2
done
if [ "$revealed" != "$message" ]; then
  echo "FAIL: the Linux build read '$revealed' from what Encrypt hid, not '$message'" >&2
  exit 1
fi
echo "ok: Encrypt under Wine, read by the Linux build"
close_program

# ---- Decrypt: hidden by the Linux build, shown in the window -----------------------
cp "$cover" "Geheimnis.png"
secret='Hidden by the Linux build – Grüße, 秘密'
printf '%s' "$secret" | "$linux_cli" hide "Geheimnis.png" --password-file password.txt
start_program "Geheimnis.png"
xdotool key --clearmodifiers alt+d
window_named "^Decrypt$" >/dev/null
xdotool type --delay 40 "$password"
sleep 0.3
shoot windows-decrypt.png
xdotool key Return
window_gone "^Decrypt$"
sleep 1
# The message field holds the message: select it and copy it out. (On
# Windows the button's mnemonic moved the focus to the button; a click in
# the field brings it back.)
xdotool mousemove --window "$main" 200 100 click 1
shown=
for _ in $(seq 50); do
  xdotool key --clearmodifiers ctrl+a ctrl+c
  sleep 0.3
  shown=$(xclip -o -selection clipboard 2>/dev/null || true)
  [ "$shown" = "$secret" ] && break
  sleep 0.3
done
if [ "$shown" != "$secret" ]; then
  echo "FAIL: Decrypt under Wine showed '$shown', not '$secret'" >&2
  exit 1
fi
echo "ok: Decrypt under Wine of what the Linux build hid"
close_program
