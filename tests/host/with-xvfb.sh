#!/usr/bin/env bash
# Runs a command in a private virtual X display (1920x1080, no window manager) and ends the display
# afterwards. Usage: with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail

display_number=$((500 + RANDOM % 400))
for _ in $(seq 20); do
    [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ] || break
    display_number=$((500 + RANDOM % 400))
done
Xvfb ":$display_number" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
export DISPLAY=":$display_number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
if ! xdpyinfo >/dev/null 2>&1; then
    echo "with-xvfb: the virtual display :$display_number did not start" >&2
    exit 1
fi

"$@"
