#!/bin/sh

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Extracts every text marked for translation into a catalog template:
#   po/make-pot.sh SOURCE_DIR OUTPUT
# The programs' texts (_, U8_, N_, wxTRANSLATE, and the plurals wxPLURAL and
# ngettext) with the comments for translators, then the desktop entry's and
# the AppStream metadata's. OUTPUT keeps its creation date when nothing else
# in it changes, so that an unchanged template is not a change to commit.
set -eu

src=$(cd "$1" && pwd)
out=$2
version=$(sed -n 's/^project(Lumenkeep VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")

# The AppStream rules for which parts of the metadata are text; Debian's
# appstream package brings them, gettext an older copy.
its=
for candidate in /usr/share/gettext/its/metainfo.its /usr/share/gettext-*/its/metainfo.its; do
  if [ -f "$candidate" ]; then its=$candidate; break; fi
done
if [ -z "$its" ]; then
  echo "make-pot.sh: no metainfo.its (install appstream or gettext)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Paths relative to the source folder, in a fixed order, for the references.
cd "$src"
LC_ALL=C find base cli engine ui \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort > "$work/files"
# Without a public home there is no address for reports about the texts yet;
# xgettext would ask for one on every run.
extract() {
  xgettext --from-code=UTF-8 --add-comments=TRANSLATORS: --package-name=Lumenkeep --package-version="$version" \
    --copyright-holder="The Lumenkeep developers" --msgid-bugs-address= --output="$work/new.pot" "$@" 2> "$work/log" ||
    { cat "$work/log" >&2; exit 1; }
  grep -v -e 'msgid-bugs-address' -e Makevars -e MSGID_BUGS_ADDRESS "$work/log" >&2 || true
}
extract --language=C++ --files-from="$work/files" \
  --keyword=_ --keyword=U8_ --keyword=N_ --keyword=wxTRANSLATE --keyword=wxPLURAL:1,2 --keyword=ngettext:1,2
# The program's name stays as it is: only these keys are texts.
extract --join-existing --language=Desktop \
  --keyword --keyword=GenericName --keyword=Comment --keyword=Keywords data/lumenkeep.desktop.in
extract --join-existing --its="$its" data/lumenkeep.metainfo.xml.in

sed -e '1s/.*/# Translations of Lumenkeep./' \
    -e '2s/YEAR/2026/' \
    -e 's/^# This file is distributed under the same license as the Lumenkeep package\.$/# This file is distributed under the same licence as Lumenkeep (GPL-3.0-or-later)./' \
    "$work/new.pot" > "$work/final.pot"

without_date() { grep -v '^"POT-Creation-Date: ' "$1"; }
if [ -f "$out" ] && [ "$(without_date "$out")" = "$(without_date "$work/final.pot")" ]; then
  exit 0
fi
cp "$work/final.pot" "$out"
