#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The manual of lumenkeep-cli keeps up with the tool: every option and every
# exit status that --help lists is described in it.
# Usage: cli_manual_test.sh LUMENKEEP_CLI MANUAL_PAGE
set -euo pipefail
cli=$1
page=$2
help=$("$cli" --help)
manual=$(MANWIDTH=200 man -E UTF-8 -l "$page")
failed=0

for option in $(grep -oE -- '--[a-z][a-z-]*' <<< "$help" | sort -u); do
  if ! grep -qF -- "$option" <<< "$manual"; then
    echo "option $option is not in the manual" >&2
    failed=1
  fi
done

# "  3  the image could not be loaded" in the help; an entry of its own under
# EXIT STATUS in the manual.
statuses=$(sed -n '/^Exit status:/,/^$/p' <<< "$help" | grep -oE '^  [0-9]+' | tr -d ' ')
exit_section=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<< "$manual")
[ -n "$statuses" ] || { echo "no exit statuses found in --help" >&2; exit 1; }
for status in $statuses; do
  if ! grep -qE "^ +$status +[A-Z]" <<< "$exit_section"; then
    echo "exit status $status is not under EXIT STATUS in the manual" >&2
    failed=1
  fi
done
exit $failed
