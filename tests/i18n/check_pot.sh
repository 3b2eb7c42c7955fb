#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Fails when po/lumenkeep.pot is not what `make pot` makes of the sources
# now (its creation date aside): a text was added, changed or removed
# without the template, and so the translators, hearing of it.
set -eu

src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the committed template, which make-pot.sh leaves alone when only
# the date would change.
cp "$src/po/lumenkeep.pot" "$work/lumenkeep.pot"
sh "$src/po/make-pot.sh" "$src" "$work/lumenkeep.pot"
if ! diff -u "$src/po/lumenkeep.pot" "$work/lumenkeep.pot"; then
  echo "po/lumenkeep.pot is out of date: run 'make pot' (and 'make update-po') and commit the result" >&2
  exit 1
fi
