#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs Debian's hardening-check on the programs: PIE, stack protector,
# fortified libc calls, full RELRO (read-only relocations, immediate
# binding), stack-clash probes and control-flow protection.
#
# The control-flow check looks for the "IBT, SHSTK" property note, which the
# linker writes only if every object linked in has it, the C library's start
# files included. Where those lack it (Debian 12's glibc is built without
# CET), no program can have the note; the check then stands aside, and the
# programs must instead show the ENDBR64 landing pads -fcf-protection puts
# at every function a pointer can reach.
# Usage: hardening_test.sh PROGRAM...
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

options=()
if [ "$(uname -m)" = x86_64 ]; then
  echo 'int main(void) { return 0; }' > "$work/probe.c"
  cc -O2 -fcf-protection "$work/probe.c" -o "$work/probe"
  readelf -n "$work/probe" > "$work/notes"
  if ! grep -q 'x86 feature: IBT, SHSTK' "$work/notes"; then
    echo "note: this toolchain's start files lack the CET property; counting ENDBR64 instead"
    options+=(--nocfprotection)
    # The start files bring a few landing pads of their own: a program built
    # with the flag has one more at each function a pointer may reach, main
    # among them.
    cc -O2 -fcf-protection=none "$work/probe.c" -o "$work/bare"
    objdump -d --no-show-raw-insn "$work/bare" > "$work/code"
    baseline=$(grep -c endbr64 "$work/code" || true)
    for program in "$@"; do
      objdump -d --no-show-raw-insn "$program" > "$work/code"
      pads=$(grep -c endbr64 "$work/code" || true)
      [ "$pads" -gt "$baseline" ] ||
        { echo "FAILED: $program has $pads ENDBR64 (start files alone: $baseline): not built with -fcf-protection" >&2; exit 1; }
    done
  fi
fi
hardening-check "${options[@]}" "$@"
