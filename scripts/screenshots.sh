#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Takes the screenshots in docs/screenshots/: the real program on a virtual
# 1280x800 screen with openbox, driven by keyboard as a user would drive it.
#
#   scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]
#
# Needs xdotool and ImageMagick (scripts/install-deps.sh installs both).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != --inside ]; then
  build=$(cd "${1:-$root/build}" && pwd)
  out=$(mkdir -p "${2:-$root/docs/screenshots}" && cd "${2:-$root/docs/screenshots}" && pwd)
  # Always a fresh screen of the documented size, whatever display is set.
  unset DISPLAY
  exec env LUMENKEEP_TEST_WM=openbox "$root/tests/with_display.sh" "$0" --inside "$build" "$out"
fi
build=$2
out=$3
program=$build/ui/lumenkeep
convert=/usr/bin/convert  # ImageMagick's; another convert may come first on PATH

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config
mkdir -p "$work/Pictures"
# Paths relative to the working folder, so that the path field reads well.
cd "$work"
image=Pictures/photo.png
"$convert" -size 480x360 gradient:'#2d5f8b'-'#f2c14e' -swirl 60 "$image"
printf 'just some notes\n' > Pictures/notes.png

# Waits for a window whose title matches exactly; prints its id.
window() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | tail -1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window \"$1\"" >&2; exit 1; }
  sleep 0.5  # placed, painted
  echo "$id"
}

# One window with the window manager's frame, colours reduced losslessly
# where possible (the windows have few colours).
shoot() {
  xdotool mousemove 1279 799
  sleep 0.3
  import -silent -frame -window "$1" "$work/shot.png"
  "$convert" "$work/shot.png" -strip +dither -colors 256 PNG8:"$out/$2"
  echo "$out/$2: $(identify -format '%wx%h' "$out/$2"), $(stat -c %s "$out/$2") bytes"
}

keys() { xdotool key --delay 60 "$@"; sleep 0.4; }
type_text() { xdotool type --delay 20 "$1"; sleep 0.3; }

"$program" "$image" &
pids+=($!)
main=$(window "photo.png – Lumenkeep")
type_text "Meet me at the old mill at nine. Bring the map and the lantern."

# The password dialog (with the Sealed choice), first opening, then cancelled
# twice and shown a third time.
keys alt+e
dialog=$(window "Enter Password")
type_text "grey owls nap by rivers"
keys Tab
type_text "grey owls nap by rivers"
shoot "$dialog" password-dialog-first.png
keys Escape
keys alt+e
window "Enter Password" > /dev/null
keys Escape
keys alt+e
dialog=$(window "Enter Password")
type_text "grey owls nap by rivers"
keys Tab
type_text "grey owls nap by rivers"
shoot "$dialog" password-dialog-third.png
keys Return
sleep 1
shoot "$main" main-window.png

# The About box, where F1 opens it.
keys F1
about=$(window "About Lumenkeep")
shoot "$about" about.png
keys Return

# Key view: a message in the key-list form, then the Keys box.
keys ctrl+a BackSpace
for line in "keys:" "bank PIN" "0451" "wifi" "grey owls nap by rivers" "locker" "17-23-5"; do
  type_text "$line"
  keys Return
done
keys alt+k
shoot "$main" key-view.png
keys ctrl+q

# A sealed Encrypt while it runs: a large photo, so that the key derivation
# and the save take long enough to be seen.
"$convert" -size 4000x3000 plasma:fractal -blur 0x1 Pictures/holiday.png
"$program" Pictures/holiday.png &
pids+=($!)
main=$(window "holiday.png – Lumenkeep")
type_text "The spare key is under the third flowerpot."
keys alt+e
window "Enter Password" > /dev/null
type_text "grey owls nap by rivers"
keys Tab
type_text "grey owls nap by rivers"
keys alt+a Return
shoot "$main" sealed-running.png
# Quitting waits until the message is sealed.
keys ctrl+q
for _ in $(seq 100); do
  kill -0 "${pids[-1]}" 2> /dev/null || break
  sleep 0.1
done

# An error box: an image that is not one.
"$program" Pictures/notes.png &
pids+=($!)
error=$(window "Error")
shoot "$error" error-box.png
keys Return
window "notes.png – Lumenkeep" > /dev/null
keys ctrl+q
