#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the pseudo-language's catalog from the texts marked in the sources:
#   make_pseudo_catalog.sh SOURCE_DIR OUT_DIR
# giving OUT_DIR/xx/LC_MESSAGES/lumenkeep.mo (see pseudo_po.py).
set -eu

src=$1
out=$2
mkdir -p "$out/xx/LC_MESSAGES"
rm -f "$out/lumenkeep.pot"
sh "$src/po/make-pot.sh" "$src" "$out/lumenkeep.pot"
python3 "$(dirname "$0")/pseudo_po.py" "$out/lumenkeep.pot" "$out/xx.po"
msgfmt --check --output-file="$out/xx/LC_MESSAGES/lumenkeep.mo" "$out/xx.po"
