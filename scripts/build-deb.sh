#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package with dpkg-buildpackage, as a distribution would,
# from a fresh copy of a source tree, and leaves the .deb in OUT_DIR.
#
# The copy keeps the source tree free of what debhelper writes into it
# (debian/lumenkeep/, obj-*/, the .deb one folder up). From a git checkout
# the copy holds the files git knows (committed, changed or new, but not
# ignored ones such as build folders), and the package's time stamps come
# from the last commit, so that the same commit always gives the same bytes.
# Usage: build-deb.sh SOURCE_DIR OUT_DIR
set -euo pipefail
source_dir=$(realpath "$1")
mkdir -p "$2"
out_dir=$(realpath "$2")

staging=$out_dir/deb-build
rm -rf "$staging"
tree=$staging/lumenkeep
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --show-toplevel > /dev/null 2>&1; then
  # Files deleted but not yet committed are listed too; tar skips them.
  git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    tar -C "$source_dir" --null --files-from=- --ignore-failed-read --warning=no-failed-read -c |
    tar -C "$tree" -x
  : "${SOURCE_DATE_EPOCH:=$(git -C "$source_dir" log -1 --format=%ct)}"
else
  # An unpacked release: everything but build folders. Without git the time
  # stamp is that of the newest changelog entry (dpkg-buildpackage's own rule).
  tar -C "$source_dir" --exclude='./build*' --exclude='./obj-*' -c . | tar -C "$tree" -x
  : "${SOURCE_DATE_EPOCH:=$(dpkg-parsechangelog -l "$tree/debian/changelog" -S Timestamp)}"
fi
export SOURCE_DATE_EPOCH
# The package clamps newer times to this one, but files installed as they
# are (completion, icon, copyright) would keep an older time of checkout.
find "$tree" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

(cd "$tree" && dpkg-buildpackage -us -uc -b -j"${JOBS:-$(nproc)}")
mv -f "$staging"/*.deb "$out_dir"/
ls "$out_dir"/*.deb
