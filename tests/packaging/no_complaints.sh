#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a checker and fails if it fails or has anything to say: validators
# report warnings and hints with exit status 0, and groff's warnings reach
# standard error while man still succeeds.
# Usage: no_complaints.sh [--ignore-stdout] COMMAND [ARGS...]
set -uo pipefail
ignore_stdout=false
if [ "${1:-}" = --ignore-stdout ]; then
  ignore_stdout=true
  shift
fi
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" > "$out" 2> "$err"
status=$?
cat "$err" >&2
$ignore_stdout || cat "$out"
if [ $status -ne 0 ]; then
  echo "FAILED: '$*' exited with $status" >&2
  exit 1
fi
if [ -s "$err" ] || { ! $ignore_stdout && [ -s "$out" ]; }; then
  echo "FAILED: '$*' complained (output above)" >&2
  exit 1
fi
