#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs the build into a temporary DESTDIR as a user would (prefix /usr),
# then checks the installed programs and files: both programs answer
# --version, the installed tool hides and reveals a message, the menu entry
# points at what was installed, each shipped language's catalog is installed
# and used, and every file of the Debian package is there (and nothing the
# package lacks).
# Usage: install_test.sh BUILD_DIR PACKAGE.deb VERSION APP_ID
set -euo pipefail
build=$(realpath "$1")
deb=$(realpath "$2")
version=$3
app_id=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

DESTDIR=$root cmake --install "$build" --prefix /usr > "$work/install.log" ||
  { cat "$work/install.log" >&2; fail "cmake --install"; }

# ---- The installed programs ----
cli=$root/usr/bin/lumenkeep-cli
[ "$("$cli" --version)" = "lumenkeep-cli $version" ] || fail "lumenkeep-cli --version: $("$cli" --version)"
# The desktop program answers without a display.
gui_version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/lumenkeep" --version) ||
  fail "lumenkeep --version exited with $?"
[ "$gui_version" = "lumenkeep $version" ] || fail "lumenkeep --version: $gui_version"

cd "$work"
/usr/bin/python3 - << 'PY'
from PIL import Image
image = Image.new("RGB", (64, 48))
image.putdata([(x * 4, y * 5, (x * y) % 256) for y in range(48) for x in range(64)])
image.save("carrier.png")
PY
# Password files readable by you alone, as the tool advises.
(umask 077; printf 'correct horse battery staple\n' > password.txt; printf 'wrong\n' > wrong.txt)
printf 'Meet at noon.\nBring the map.\n' > message.txt
cp carrier.png original.png

"$cli" hide carrier.png --message-file message.txt --password-file password.txt || fail "hide exited with $?"
cmp -s carrier.png original.png && fail "hide left the image unchanged"
"$cli" reveal carrier.png --password-file password.txt > revealed.txt || fail "reveal exited with $?"
cmp message.txt revealed.txt || fail "revealed message differs"
# Into the other format, and back out of it.
"$cli" hide original.png --message-file message.txt --password-file password.txt --output carrier.bmp ||
  fail "hide --output exited with $?"
"$cli" reveal carrier.bmp --password-file password.txt --output revealed-bmp.txt || fail "reveal from BMP exited with $?"
cmp message.txt revealed-bmp.txt || fail "message revealed from BMP differs"
status=0
"$cli" reveal carrier.png --password-file wrong.txt > /dev/null 2>&1 || status=$?
[ $status -eq 6 ] || fail "wrong password exited with $status, not 6"

# ---- The menu entry points at what was installed ----
desktop=$root/usr/share/applications/$app_id.desktop
[ -f "$desktop" ] || fail "no desktop entry $desktop"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_program" ] || fail "Exec=$exec_program is not an installed program"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
  [ -f "$png" ] || fail "no $size px icon $png"
  [ "$(file -b "$png" | grep -oE '[0-9]+ x [0-9]+')" = "$size x $size" ] || fail "$png is not $size x $size"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon"
# As a software centre reads the installed tree: the metadata finds its menu
# entry, and the entry its icon.
appstreamcli validate-tree --no-net --strict "$root" > appstream.log 2>&1 ||
  { cat appstream.log >&2; fail "appstreamcli validate-tree"; }

# ---- Each shipped language: its catalog, used by the tool and the menu entry ----
source=$(realpath "$(dirname "$0")/../..")
english_help=$("$cli" --help)
for language in $(grep -v '^#' "$source/po/LINGUAS"); do
  [ -f "$source/po/$language.po" ] || continue
  [ -f "$root/usr/share/locale/$language/LC_MESSAGES/lumenkeep.mo" ] || fail "no $language catalog installed"
  help=$(LUMENKEEP_LOCALEDIR=$root/usr/share/locale LC_ALL=C.UTF-8 LANGUAGE=$language "$cli" --help)
  [ "$help" != "$english_help" ] || fail "lumenkeep-cli --help is English with LANGUAGE=$language"
  grep -q "^Comment\[$language\]=" "$desktop" || fail "the desktop entry has no Comment[$language]"
done

# ---- Manuals carry this version ----
for page in lumenkeep lumenkeep-cli; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | grep -q "Lumenkeep $version" || fail "manual $page(1) lacks version $version"
done

# ---- The package holds exactly what was installed ----
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort > package-files.txt
(cd "$root" && find . ! -type d | sed 's|^\./|/|' | sort) > installed-files.txt
[ -s package-files.txt ] || fail "the package lists no files"
missing=$(comm -23 package-files.txt installed-files.txt)
[ -z "$missing" ] || fail "files of the package not installed: $missing"
extra=$(comm -13 package-files.txt installed-files.txt)
[ -z "$extra" ] || fail "installed files not in the package: $extra"
echo "installed and checked $(wc -l < package-files.txt) files"
