#!/usr/bin/env bash
# Runs a test program on a screen of its own with a window manager (openbox)
# managing its windows. Skipped (77) where openbox is not installed.
#   with-window-manager.sh PROGRAM [ARGS...]
set -u
command -v openbox >/dev/null || { echo "openbox is not installed"; exit 77; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }
exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  openbox --sm-disable &
  wm=$!
  # The window manager is ready once it has claimed the screen.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  "$@"
  rc=$?
  kill $wm 2>/dev/null
  exit $rc' _ "$@"
