#!/usr/bin/env bash
# Starts the stand-alone app in a virtual X display and opens each overlay with real (XTEST) clicks and
# keys: the guide, the about panel (closed with Escape), the preset browser, the conversation panel, an
# inline relationship editor inside it, the Manage menu (a popup window of its own) and the guide opened
# from that menu (closed with Escape, without a click on it first). Each is
# screenshotted into OUTDIR as PREFIX + name + ".png" and must really have opened: most of the pixels of
# its design rectangle differ from the face without it, and the menu is a new window under its button.
# With the snapshot tool as SNAPSHOT, each picture also gets a copy with the design rectangles of what is
# on screen laid over it in thin magenta (name + "-outline.png"), to compare the real window with them.
# Usage: overlays.sh APP OUTDIR [PREFIX [SNAPSHOT]]
set -euo pipefail
app="$1"
outdir="$2"
prefix="${3:-}"
snapshot="${4:-}"
mkdir -p "$outdir"

source "$(dirname "${BASH_SOURCE[0]}")/private-display.sh"

fail() {
    echo "overlays: $*" >&2
    exit 1
}

# A private home keeps the app's saved settings out of the user's own.
HOME="$home_dir" "$app" >"$home_dir/app.log" 2>&1 &
app_pid=$!

# The window first maps small and then takes the editor's size: wait until its geometry holds still.
window_line=""
previous=""
for _ in $(seq 150); do
    window_line="$(xwininfo -root -children 2>/dev/null | grep -m1 '"SORAVIK":' || true)"
    if [ -n "$window_line" ] && [ "$window_line" = "$previous" ] && ! echo "$window_line" | grep -q ' 128x128+'; then
        break
    fi
    previous="$window_line"
    sleep 0.2
done
[ -n "$window_line" ] || { cat "$home_dir/app.log" >&2; fail "no SORAVIK window appeared"; }
window="$(echo "$window_line" | awk '{print $1}')"
read -r width height window_x window_y < <(echo "$window_line" | grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' |
    head -1 | tr 'x+' '  ')

# The wrapper draws a border round the editor and, above it, its title bar and the muted-input notice:
# the editor's canvas (1160 x 936 at 100 %) starts at (frame_x, frame_y) in the window.
frame_x=$(((width - 1160) / 2))
frame_y=$((height - 936 - frame_x))
if [ "$frame_x" -lt 0 ] || [ "$frame_x" -gt 4 ] || [ "$frame_y" -lt 20 ] || [ "$frame_y" -gt 80 ]; then
    fail "window ${width}x${height} is not the editor at 100 % inside the wrapper's frame"
fi
echo "overlays: window ${width}x${height}+${window_x}+${window_y}, canvas at +${frame_x}+${frame_y}"

settle() { sleep 0.3; }
# Leaves the pointer outside the window, so no hover state or tooltip is in the pictures.
park() { xdotool mousemove 2 2; }
# A left click at a point of the design canvas.
click() {
    xdotool mousemove --window "$window" $((frame_x + $1)) $((frame_y + $2)) click 1
    park
    settle
}
key() {
    xdotool key "$1"
    settle
}
shoot() { import -window "$window" "$1"; }

# The share of the pixels of a canvas rectangle (x y w h) that differ between two screenshots.
changed() {
    local a="$1" b="$2" x=$((frame_x + $3)) y=$((frame_y + $4)) w="$5" h="$6" count
    count="$(compare -metric AE -fuzz 6% "${a}[${w}x${h}+${x}+${y}]" "${b}[${w}x${h}+${x}+${y}]" null: 2>&1 || true)"
    [[ "$count" =~ ^[0-9.e+]+$ ]] || fail "cannot compare $a and $b: $count"
    awk -v n="$count" -v a="$((w * h))" 'BEGIN { printf "%.3f", n / a }'
}
# Screenshots the window into SHOT until more than the share MINIMUM of the canvas rectangle differs
# from REFERENCE (or, with "same", at most a tenth of it), and fails when that takes over 8 s.
# Usage: expect_changed WHAT MINIMUM REFERENCE SHOT X Y W H
expect_changed() {
    local what="$1" minimum="$2" reference="$3" shot="$4" share="" held
    shift 4
    for _ in $(seq 20); do
        shoot "$shot"
        share="$(changed "$reference" "$shot" "$@")"
        if [ "$minimum" = same ]; then
            held="$(awk -v s="$share" 'BEGIN { print (s <= 0.1) }')"
        else
            held="$(awk -v s="$share" -v m="$minimum" 'BEGIN { print (s > m) }')"
        fi
        if [ "$held" = 1 ]; then
            echo "overlays: $what ($share of its area differs)"
            [ "$minimum" = same ] || { sleep 0.5 && shoot "$shot"; } # the picture once it is fully drawn
            return
        fi
        sleep 0.4
    done
    fail "$what: $share of its area differs"
}

# NAME PANEL: the design rectangles of the editor with PANEL open ("" for none), over NAME's picture.
outline() {
    [ -n "$snapshot" ] || return 0
    local panel_options=()
    [ -n "$2" ] && panel_options=(--open "$2")
    "$snapshot" --outline-only "${panel_options[@]}" --seconds 0.1 silence "$home_dir/layer.png" >/dev/null
    convert "$outdir/$prefix$1.png" "$home_dir/layer.png" -geometry "+${frame_x}+${frame_y}" -composite \
        "$outdir/$prefix$1-outline.png"
}

park
sleep 1.5 # let the editor's timer draw the live face a few times
base="$outdir/${prefix}face.png"
shoot "$base"
outline face ""

# Guide: the "Guide" button opens it over the spectrum and the bands; "CLOSE GUIDE" closes it.
click 930 921
expect_changed "guide opened" 0.3 "$base" "$outdir/${prefix}guide.png" 24 84 1112 826
outline guide guide
click 1058 114
expect_changed "guide closed" same "$base" "$home_dir/now.png" 24 84 1112 826

# About: the panel and the dimmer over the whole face; Escape closes both.
click 838 921
expect_changed "about opened" 0.3 "$base" "$outdir/${prefix}about.png" 240 174 680 600
expect_changed "about dimmer" 0.3 "$base" "$outdir/${prefix}about.png" 24 184 200 500
outline about about
key Escape
expect_changed "about closed by Escape" same "$base" "$home_dir/now.png" 0 0 1160 936

# Preset browser: a click on the preset selector opens it, its "CLOSE" closes it.
click 612 44
expect_changed "preset browser opened" 0.3 "$base" "$outdir/${prefix}browser.png" 470 66 650 402
outline browser browser
click 1069 90
expect_changed "preset browser closed" same "$base" "$home_dir/now.png" 470 66 650 402

# Conversation panel, then band 2's "ADVANCED" inside it: the inline editor replaces the diagram.
click 124 786
expect_changed "conversation panel opened" 0.3 "$base" "$outdir/${prefix}conversation.png" 24 174 1112 640
outline conversation conversation
click 787 626
expect_changed "inline relationship editor opened" 0.25 "$outdir/${prefix}conversation.png" \
    "$outdir/${prefix}relation.png" 48 232 1064 110
outline relation relation:2
click 1067 202
expect_changed "conversation panel closed" same "$base" "$home_dir/now.png" 24 174 1112 640

# Manage: the menu is a popup window of its own, opening right under the button.
menus_before="$(xwininfo -root -children | grep -c '"menu":' || true)"
click 789 44
menu_line=""
for _ in $(seq 25); do
    menu_line="$(xwininfo -root -children | grep -m1 '"menu":' || true)"
    [ -n "$menu_line" ] && break
    sleep 0.2
done
sleep 0.5 # the menu draws its items after it maps
if [ -z "$menu_line" ] || [ "$(xwininfo -root -children | grep -c '"menu":')" -le "$menus_before" ]; then
    fail "the Manage menu opened no popup window"
fi
read -r _ _ menu_x menu_y < <(echo "$menu_line" | grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | head -1 | tr 'x+' '  ')
button_x=$((window_x + frame_x + 762))
button_bottom=$((window_y + frame_y + 28 + 32))
if [ $((menu_x - button_x)) -lt -2 ] || [ $((menu_x - button_x)) -gt 2 ] ||
    [ $((menu_y - button_bottom)) -lt -2 ] || [ $((menu_y - button_bottom)) -gt 2 ]; then
    fail "the menu opened at +$menu_x+$menu_y, not under the Manage button at +$button_x+$button_bottom"
fi
echo "overlays: Manage menu opened as window at +$menu_x+$menu_y"
# The menu is a window of its own: the picture is the screen where the app's window lies.
import -window root "$home_dir/root.png"
convert "$home_dir/root.png" -crop "${width}x${height}+${window_x}+${window_y}" +repage "$outdir/${prefix}menu.png"
outline menu menu
key Escape
for _ in $(seq 25); do
    [ "$(xwininfo -root -children | grep -c '"menu":' || true)" -eq "$menus_before" ] && break
    sleep 0.2
done
[ "$(xwininfo -root -children | grep -c '"menu":' || true)" -eq "$menus_before" ] || fail "Escape left the menu open"

# Manage -> "Open composer guide" (the menu's last item): the guide opens from another window's click,
# takes the keyboard focus once the editor's window has it back, and Escape closes it without a click.
click 789 44
menu_line=""
for _ in $(seq 25); do
    menu_line="$(xwininfo -root -children | grep -m1 '"menu":' || true)"
    [ -n "$menu_line" ] && break
    sleep 0.2
done
[ -n "$menu_line" ] || fail "the Manage menu did not open again"
sleep 0.5
read -r _ menu_h menu_x menu_y < <(echo "$menu_line" | grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | head -1 | tr 'x+' '  ')
xdotool mousemove $((menu_x + 40)) $((menu_y + menu_h - 14))
sleep 0.3
xdotool click 1
park
settle
expect_changed "guide opened from the Manage menu" 0.3 "$base" "$home_dir/menu-guide.png" 24 84 1112 826
key Escape
expect_changed "guide from the Manage menu closed by Escape" same "$base" "$home_dir/now.png" 24 84 1112 826

kill -INT "$app_pid"
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the app did not exit after SIGINT"
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || { cat "$home_dir/app.log" >&2; fail "the app exited with $status"; }
echo "overlays: ok ($outdir)"
