#!/usr/bin/env bash
# The real stand-alone app's first start on a private JACK server (dummy backend, run by
# tests/jack/with-dummy-jack.sh): its input is muted, as the wrapper starts, so it plays the built-in
# chord through the processor. The output is recorded from JACK and must sound, and the choice must be
# kept in the app's settings when it quits. With SHOT, the Options menu open at its "Source" entry is
# pictured there.
# Usage: with-dummy-jack.sh source.sh APP [SHOT.png]
set -euo pipefail
app="$1"
shot="${2:-}"

source "$(dirname "${BASH_SOURCE[0]}")/private-display.sh"
fail() {
    echo "source: $*" >&2
    cat "$home_dir/app.log" >&2 || true
    exit 1
}

HOME="$home_dir" "$app" >"$home_dir/app.log" 2>&1 &
app_pid=$!

for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -q '^SORAVIK:out_2$' && break
    sleep 0.1
done
jack_lsp 2>/dev/null | grep -q '^SORAVIK:out_2$' || fail "the app opened no JACK outputs"

sleep 1 # past the chord's fade-in and the first gates
timeout 20 jack_rec -f "$home_dir/out.wav" -d 2 -b 16 SORAVIK:out_1 SORAVIK:out_2 >/dev/null 2>&1 ||
    fail "jack_rec could not record the app's outputs"

read -r frames peak level < <(python3 - "$home_dir/out.wav" <<'EOF'
import math, struct, sys, wave
with wave.open(sys.argv[1]) as w:
    frames = w.getnframes()
    data = struct.unpack("<%dh" % (frames * w.getnchannels()), w.readframes(frames))
print(frames, max(abs(x) for x in data) / 32768, math.sqrt(sum(x * x for x in data) / len(data)) / 32768)
EOF
)
echo "source: recorded $frames frames, peak $peak, RMS $level"
awk -v f="$frames" 'BEGIN { exit !(f >= 48000) }' || fail "only $frames frames were recorded"
awk -v l="$level" 'BEGIN { exit !(l > 0.01) }' || fail "the output is silent (RMS $level)"

line="$(xwininfo -root -children | grep -m1 '"SORAVIK":' || true)"
window="$(echo "$line" | awk '{print $1}')"
width="$(echo "$line" | grep -oE '[0-9]+x[0-9]+\+' | head -1 | cut -dx -f1)"
read -r window_x window_y < <(echo "$line" | grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | head -1 |
    cut -d+ -f2- | tr '+' ' ')

if [ -n "$shot" ]; then
    # Options, then the pointer down to "Source", whose submenu opens beside it.
    xdotool mousemove --window "$window" 30 12 click 1
    sleep 0.8
    xdotool mousemove_relative 0 96
    sleep 0.2
    xdotool mousemove_relative 10 0
    sleep 1
    import -window root "$home_dir/root.png"
    convert "$home_dir/root.png" -crop "700x300+${window_x}+${window_y}" +repage "$shot"
    xdotool key Escape
    sleep 0.2
    xdotool key Escape
    sleep 0.3
fi

# The window's close button quits and keeps the settings.
xdotool mousemove --window "$window" $((width - 15)) 12 click 1
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the app did not quit from its close button"
wait "$app_pid" || fail "the app exited with $?"
app_pid=""
grep -q 'name="listeningSource" val="chord"' "$home_dir/.config/SORAVIK.settings" ||
    fail "the settings keep no listening source"
echo "source: ok"
