#!/usr/bin/env bash
# Starts the stand-alone app in a virtual X display, checks that its window opens at the editor's size
# (1160 x 936 at 100 %, plus the window frame), takes a screenshot, then interrupts it and expects a clean
# exit. Usage: smoke.sh APP SCREENSHOT.png
set -euo pipefail
app="$1"
shot="$2"

source "$(dirname "${BASH_SOURCE[0]}")/private-display.sh"

# A private home keeps the app's saved settings out of the user's own.
HOME="$home_dir" "$app" >"$home_dir/app.log" 2>&1 &
app_pid=$!

# The window appears before the editor sizes it: wait until two readings 0.3 s apart agree on a
# size larger than a bare window.
geometry=""
previous=""
window=""
for _ in $(seq 100); do
    window="$(xwininfo -root -tree 2>/dev/null | grep -m1 '"SORAVIK"' || true)"
    if [ -n "$window" ]; then
        reading="$(echo "$window" | grep -oE '[0-9]+x[0-9]+\+' | head -1 | tr -d '+')"
        if [ "$reading" = "$previous" ] && [ "${reading%x*}" -gt 200 ]; then
            geometry="$reading"
            break
        fi
        previous="$reading"
    fi
    sleep 0.3
done

if [ -z "$geometry" ]; then
    echo "smoke: no SORAVIK window appeared" >&2
    cat "$home_dir/app.log" >&2
    kill -9 "$app_pid" 2>/dev/null || true
    exit 1
fi
echo "smoke: window $geometry"

sleep 1.5 # let the editor's timer draw the live face a few times
import -window "$(echo "$window" | awk '{print $1}')" "$shot"

kill -INT "$app_pid"
status=0
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    echo "smoke: the app did not exit after SIGINT" >&2
    kill -9 "$app_pid"
    exit 1
fi
wait "$app_pid" || status=$?

width="${geometry%x*}"
height="${geometry#*x}"
# The wrapper adds 2 px of border and its title bar (and, with an input device, a muted-input notice).
if [ "$width" -ne 1162 ] || [ "$height" -lt 964 ] || [ "$height" -gt 1000 ]; then
    echo "smoke: window $geometry is not the editor's 1160x936 plus its frame" >&2
    exit 1
fi
# JUCE turns SIGINT into a normal quit: exit status 0, and the wrapper saves its settings.
if [ "$status" -ne 0 ]; then
    echo "smoke: the app exited with $status" >&2
    cat "$home_dir/app.log" >&2
    exit 1
fi
if [ -z "$(find "$home_dir" -name '*.settings' -print -quit)" ]; then
    echo "smoke: the app kept no settings file after SIGINT" >&2
    exit 1
fi
echo "smoke: ok ($shot)"
