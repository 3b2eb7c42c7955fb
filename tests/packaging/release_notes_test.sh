#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# A new version in project() needs its release notes too: the newest release
# in the AppStream metadata and the newest entry of the package's changelog
# must both be the version being built.
# Usage: release_notes_test.sh VERSION METAINFO CHANGELOG
set -euo pipefail
version=$1
metainfo=$2
changelog=$3
failed=0

newest_release=$(grep -oE '<release version="[^"]+"' "$metainfo" | head -n 1 | cut -d'"' -f2)
if [ "$newest_release" != "$version" ]; then
  echo "$metainfo: newest release is '$newest_release', not $version" >&2
  failed=1
fi
newest_entry=$(head -n 1 "$changelog" | sed -n 's/^lumenkeep (\([^)]*\)).*/\1/p')
if [ "$newest_entry" != "$version" ]; then
  echo "$changelog: newest entry is '$newest_entry', not $version" >&2
  failed=1
fi
exit $failed
