#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Lumenkeep developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a command with a display.
#
# Window tests need a window manager: where a window opens, how large it is
# and which control has the focus are decided together with it, and some
# faults show only with one. When no display is set, this starts a virtual
# X server (1280x800, the size of a small laptop screen) with openbox for just
# this command; an existing display is used as it is.
#
# LUMENKEEP_TEST_WM=none asks for a bare virtual X server without a window
# manager instead, even when a display is set: a few tests also run there,
# because the toolkit takes other paths without one.
set -uo pipefail

wm=${LUMENKEEP_TEST_WM:-openbox}

if [ "${1:-}" = --inside-server ]; then
  shift
  if [ "$wm" = openbox ]; then
    openbox --sm-disable > /dev/null 2>&1 &
    wm_pid=$!
    # Windows made before the manager runs would never be managed: wait for
    # it to announce itself on the root window.
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && break
      sleep 0.05
    done
  fi
  "$@"
  status=$?
  if [ -n "${wm_pid:-}" ]; then
    kill "$wm_pid" 2> /dev/null
    wait "$wm_pid" 2> /dev/null
  fi
  exit $status
fi

if [ -n "${DISPLAY:-}" ] && [ "$wm" != none ]; then
  exec "$@"
fi
unset DISPLAY
exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside-server "$@"
