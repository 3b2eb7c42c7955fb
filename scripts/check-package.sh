#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package with dpkg-buildpackage from a fresh clone of
# HEAD and checks it: lintian finds no error, warning or hardening tag,
# hardening-check passes on both programs, and the package holds exactly the
# files `cmake --install` installs, which then work (tests/packaging/
# install_test.sh).
#
# With --reproducible, builds the package a second time from another clone
# in a folder of another name and depth, later, with another time zone,
# locale and umask, and asks diffoscope to compare the two .deb files: they
# must be the same bytes.
#
# Only committed work is packaged. Folders are kept after a failure for a
# look, and removed after success.
# Usage: check-package.sh [--reproducible]
set -Eeuo pipefail
reproducible=false
if [ "${1:-}" = --reproducible ]; then
  reproducible=true
fi

repo=$(git rev-parse --show-toplevel)
head=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "note: uncommitted changes are not packaged; checking $head"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/lumenkeep-package.XXXXXX")
trap 'echo "Build folders kept in $work"' ERR

step_start=$SECONDS
step_done() {
  echo "== $1: $((SECONDS - step_start)) s"
  step_start=$SECONDS
}

# Usage: build CLONE_DIR [--old-files]; leaves CLONE_DIR/build/lumenkeep_*.deb
# With --old-files the checkout's files are dated long before the commit, as
# in a working tree checked out long ago.
build() {
  git clone -q --no-checkout "$repo" "$1"
  git -C "$1" checkout -q --detach "$head"
  if [ "${2:-}" = --old-files ]; then
    find "$1" -path "$1/.git" -prune -o -exec touch -h -d 2001-02-03T04:05:06Z {} +
  fi
  # Only this script's own variables decide the time stamps, not the caller's.
  (unset SOURCE_DATE_EPOCH && "$1/scripts/build-deb.sh" "$1" "$1/build") > "$1.log" 2>&1 ||
    { tail -n 50 "$1.log" >&2; echo "FAILED: package build in $1 (log: $1.log)" >&2; return 1; }
}

first=$work/first
build "$first"
deb=$(ls "$first"/build/lumenkeep_*.deb)
step_done "dpkg-buildpackage in $first"

# ---- lintian ----
# Info tags are shown too, to catch the hardening ones among them.
lintian --display-info --fail-on error,warning "$deb" | tee "$work/lintian.log"
if grep -q hardening "$work/lintian.log"; then
  echo "FAILED: lintian reports missing hardening" >&2
  exit 1
fi
step_done lintian

# ---- hardening-check on the programs as installed ----
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
"$first/tests/packaging/hardening_test.sh" "$unpacked/usr/bin/lumenkeep" "$unpacked/usr/bin/lumenkeep-cli"

# ---- the package's files against what CMake installs ----
version=$(dpkg-deb -f "$deb" Version)
app_id=$(sed -n 's/^set(LUMENKEEP_APP_ID "\(.*\)")$/\1/p' "$first/CMakeLists.txt")
obj_dir=$first/build/deb-build/lumenkeep/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
"$first/tests/packaging/install_test.sh" "$obj_dir" "$deb" "$version" "$app_id"
step_done "hardening-check and install test"

if $reproducible; then
  # Another path (length too), another time, older source files, other
  # local settings.
  second=$work/second/in-a-longer-folder-name
  mkdir -p "$(dirname "$second")"
  (umask 0002 && export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 && build "$second" --old-files)
  step_done "dpkg-buildpackage in $second"
  # diffoscope explains any difference; the same bytes give no output.
  diffoscope --text - "$deb" "$(ls "$second"/build/lumenkeep_*.deb)"
  step_done diffoscope
  echo "The two builds are the same: $(sha256sum "$deb" | cut -d' ' -f1)"
fi
rm -rf "$work"
