#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Every file of the source tree says its copyright and licence, in a header
# or in .reuse/dep5: `reuse lint` on the tree. Skipped (exit 77) only when the
# tool is not installed.
#
# Usage: reuse_lint.sh SOURCE_DIR
set -uo pipefail

if ! command -v reuse > /dev/null; then
  echo "reuse is not installed (Debian package reuse, see scripts/install-deps.sh): licence check skipped"
  exit 77
fi
cd "$1" || exit 1
reuse lint
