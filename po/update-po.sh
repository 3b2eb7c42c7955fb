#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Extracts the template anew and merges each catalog of po/LINGUAS with it:
#   po/update-po.sh SOURCE_DIR
# New texts come in untranslated, changed ones fuzzy with the old English
# beside them (--previous), for the translators to look at.
set -eu

src=$(cd "$1" && pwd)
sh "$src/po/make-pot.sh" "$src" "$src/po/lumenkeep.pot"
for language in $(grep -v '^#' "$src/po/LINGUAS"); do
  po=$src/po/$language.po
  if [ -f "$po" ]; then
    msgmerge --quiet --update --backup=none --previous "$po" "$src/po/lumenkeep.pot"
  fi
done
