#!/usr/bin/env bash
# The stand-alone app's scale against the screen: on a large virtual screen Ctrl and "=" step the
# editor up to 200 %, which the app keeps when it quits; the same settings on a 1280 x 800 screen open
# a window that fits (75 %), and on the large screen again the session's 200 % comes back.
# The 1280 x 800 picture is written to SHOT.
# Usage: scale-fit.sh APP SHOT.png
set -euo pipefail
app="$1"
shot="$2"

home_dir="$(mktemp -d)"
xvfb_pid=""
app_pid=""
stop_all() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -9 "$app_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    app_pid=""
    xvfb_pid=""
}
cleanup() {
    stop_all
    rm -rf "$home_dir"
}
trap cleanup EXIT
fail() {
    echo "scale-fit: $*" >&2
    [ -f "$home_dir/app.log" ] && cat "$home_dir/app.log" >&2
    exit 1
}

# Starts a virtual screen of the given size and the app on it; sets window, width, height.
start() {
    local display_number=$((90 + RANDOM % 400))
    Xvfb ":$display_number" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$display_number"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    # A private home keeps the app's saved settings out of the user's own, and carries them from one
    # start to the next.
    HOME="$home_dir" "$app" >"$home_dir/app.log" 2>&1 &
    app_pid=$!

    # The window maps small, takes the editor's size, and may then shrink to fit: wait until its
    # geometry holds still for a second.
    local line="" previous="" still=0
    for _ in $(seq 150); do
        line="$(xwininfo -root -children 2>/dev/null | grep -m1 '"SORAVIK":' || true)"
        if [ -n "$line" ] && [ "$line" = "$previous" ] && ! echo "$line" | grep -q ' 128x128+'; then
            still=$((still + 1))
            [ "$still" -ge 5 ] && break
        else
            still=0
        fi
        previous="$line"
        sleep 0.2
    done
    [ -n "$line" ] || fail "no SORAVIK window appeared on $1"
    window="$(echo "$line" | awk '{print $1}')"
    read -r width height < <(echo "$line" | grep -oE '[0-9]+x[0-9]+\+' | head -1 | tr 'x+' '  ')
    echo "scale-fit: on $1 the window is ${width}x${height}"
}

# Closes the app with its window's close button (it saves the session) and expects a clean exit,
# then stops the screen.
quit() {
    xdotool mousemove --window "$window" $((width - 15)) 12 click 1
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the app did not quit from its close button"
    local status=0
    wait "$app_pid" || status=$?
    [ "$status" -eq 0 ] || fail "the app exited with $status"
    app_pid=""
    stop_all
}

# The editor's width inside the window: the wrapper adds 1 px of border on each side.
expect_editor_width() {
    local editor_width=$((width - 2))
    [ "$editor_width" -eq "$1" ] || fail "$2: the editor is $editor_width wide, not $1"
}

large=2560x2000
start "$large"
expect_editor_width 1160 "a first start on a large screen"
# Focus the editor with a click on the face above the bands, then step up five times to 200 %.
xdotool mousemove --window "$window" 150 60 click 1
sleep 0.3
for _ in 1 2 3 4 5 6; do
    xdotool key ctrl+equal
    sleep 0.4
done
sleep 1
line="$(xwininfo -root -children | grep -m1 '"SORAVIK":' || true)"
read -r width height < <(echo "$line" | grep -oE '[0-9]+x[0-9]+\+' | head -1 | tr 'x+' '  ')
expect_editor_width 2320 "Ctrl and = up to the last level"
quit

start 1280x800
[ "$width" -le 1280 ] && [ "$height" -le 800 ] || fail "the ${width}x${height} window does not fit 1280x800"
expect_editor_width 870 "the 200 % session on 1280x800"
import -window "$window" "$shot"
# The scale box's list there: only 75 % is offered, the larger scales are greyed out.
frame_y=$((height - 702 - 1))
xdotool mousemove --window "$window" $((1 + 871 * 3 / 4)) $((frame_y + 44 * 3 / 4)) click 1
sleep 1
import -window root "$home_dir/root.png"
convert "$home_dir/root.png" -crop 1280x800+0+0 +repage "${shot%.png}-scales.png"
xdotool key Escape
sleep 0.3
quit

start "$large"
expect_editor_width 2320 "the session on the large screen again"
quit
echo "scale-fit: ok ($shot)"
