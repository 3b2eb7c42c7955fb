#!/usr/bin/env bash
# Runs a command with a display: the current one if there is one, else a
# virtual X server for just this command.
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
