#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Fails when a catalog of po/LINGUAS is missing, has an untranslated or
# fuzzy message, lacks a message of the template, or does not compile
# cleanly (msgfmt --check: placeholders, plural forms, header). Skipped (77)
# while no catalog exists yet.
set -eu

src=$(cd "$1" && pwd)
languages=$(grep -v '^#' "$src/po/LINGUAS")
found=0
failed=0
for language in $languages; do
  po=$src/po/$language.po
  if [ ! -f "$po" ]; then
    echo "po/$language.po: listed in po/LINGUAS but missing"
    failed=1
    continue
  fi
  found=1
  statistics=$(LC_ALL=C msgfmt --check --statistics --output-file=/dev/null "$po" 2>&1) || {
    echo "po/$language.po: $statistics"
    failed=1
    continue
  }
  case $statistics in
    *untranslated* | *fuzzy*)
      echo "po/$language.po: $statistics"
      failed=1
      ;;
  esac
  # Every message of the template has its translation ('make update-po' not
  # forgotten).
  if ! missing=$(LC_ALL=C msgcmp "$po" "$src/po/lumenkeep.pot" 2>&1); then
    echo "po/$language.po does not match po/lumenkeep.pot (run 'make update-po'):"
    echo "$missing"
    failed=1
  fi
done
if [ $found -eq 0 ]; then
  echo "no catalogs yet"
  exit 77
fi
exit $failed
