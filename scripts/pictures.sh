#!/usr/bin/env bash
# Redraws the README's pictures of the editor with the snapshot tool (docs/images/*.png). The same
# build gives the same pictures. Usage: scripts/pictures.sh [BUILD_DIR [OUT_DIR]]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build}"
snapshot="$build_dir/bin/soravik-snapshot"
out="${2:-$here/docs/images}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# A 1 kHz sine at -6 dBFS over soft white noise, for the spectrum.
python3 - "$work/sine-noise.wav" <<'PY'
import math, random, struct, sys, wave
rate, seconds = 48000, 3
random.seed(7)
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    frames = bytearray()
    for i in range(rate * seconds):
        s = 0.5 * math.sin(2 * math.pi * 1000 * i / rate)
        for _ in range(2):
            v = max(-1.0, min(1.0, s + random.uniform(-0.06, 0.06)))
            frames += struct.pack("<h", int(v * 32767))
    w.writeframes(bytes(frames))
PY

shot() { "$snapshot" "$@" >/dev/null; }
motion=(--set motion=1 --set evolve=0.8)

shot --preset 7 --seconds 4 "${motion[@]}" chord "$out/editor.png"
shot --preset 7 --seconds 4 --zoom 2 "${motion[@]}" chord "$work/editor-2x.png"
convert "$work/editor-2x.png" -crop 2224x264+48+368 +repage "$out/band-plate.png"
shot --preset 7 --zoom 2 "$work/sine-noise.wav" "$work/spectrum-2x.png"
convert "$work/spectrum-2x.png" -crop 2224x176+48+168 +repage "$out/spectrum.png"
shot --preset 9 --set b1_width=0.3 --seconds 2 --open browser chord "$out/browser.png"
shot --preset 9 --seconds 2 --open menu chord "$out/preset-menu.png"
shot --seconds 2 --open "guide:Step timing" chord "$out/guide.png"
shot --seconds 2 --open about chord "$out/about.png"
shot --preset 12 --recipe 6 --set motion=1 --seconds 6 --open conversation chord "$out/conversation.png"
shot --preset 7 --set motion=1 --set b2_relation=2 --set b2_source=1 --set b2_reply=2 --set b2_interaction=0.6 \
    --seconds 2 --open relation:2 chord "$out/relation.png"
# The band menu is a real popup window, drawn inside the editor only with a display.
xvfb-run -a "$snapshot" --preset 7 --seconds 2 --open band_menu:1:3 chord "$work/band-menu.png" >/dev/null
convert "$work/band-menu.png" -crop 1160x560+0+176 +repage "$out/band-menu.png"
# The design rectangles over the editor (thin magenta): every control inside its box.
shot --preset 7 --seconds 2 "${motion[@]}" --outline chord "$out/layout-outline.png"
shot --preset 7 --seconds 2 "${motion[@]}" --zoom 2 --outline chord "$work/outline-2x.png"
convert "$work/outline-2x.png" -crop 2224x264+48+368 +repage "$out/layout-outline-2x.png"
shot --preset 7 --seconds 2 "${motion[@]}" --outline --open relation:2 chord "$out/layout-outline-relation.png"
rm -f "$out/grid-envelope.png"
echo "pictures: $(ls "$out"/*.png | wc -l) files in $out"
