#!/usr/bin/env bash
# Exports an Ardour 7 session from 1.234 s through the LV2 and the VST3 build and compares the gate
# envelopes with soravik-render's aligned output of the same song position (120 bpm, 4/4).
# A best lag of 0 means the gates sit where the renderer puts them; two exports must agree.
# Needs Debian's ardour (ardour7-lua, ardour7-export). The VST3 is found through ~/.vst3, which this
# script links to the build for the run and restores afterwards (Ardour's scanner leaves its cache
# entry in ~/.cache/ardour7/vst).
# Usage: check-timing.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "$1" && pwd)"
artefacts="$build/Soravik_artefacts/Release"
work="$(mktemp -d)"
link="$HOME/.vst3/SORAVIK.vst3"
previous=""
[ -L "$link" ] && previous="$(readlink "$link")"
made_folder=""
[ -d "$HOME/.vst3" ] || made_folder=1

cleanup() {
    if [ -n "$previous" ]; then ln -sfn "$previous" "$link"; else rm -f "$link"; fi
    if [ -n "$made_folder" ]; then rmdir "$HOME/.vst3"; fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$HOME/.vst3"
ln -sfn "$artefacts/VST3/SORAVIK.vst3" "$link"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$link"
export LV2_PATH="$artefacts/LV2:/usr/lib/lv2"

start=59232 # 1.234 s
"$build/bin/soravik-render" --quiet --host-tempo 120 --align --seconds 7.5 noise "$work/render.wav" >/dev/null

for kind in LV2 VST3; do
    SESSION_DIR="$work/$kind" PLUGIN_TYPE="$kind" ardour7-lua "$here/make-session.lua" >/dev/null 2>&1
    python3 "$here/set-range.py" "$work/$kind/s.ardour" "$start" 288000
    for run in 1 2; do
        ardour7-export -b 16 -o "$work/$kind-$run.wav" "$work/$kind" s >/dev/null 2>&1
    done
    echo "$kind, export against renderer: $(python3 "$here/compare-envelopes.py" "$work/$kind-1.wav" "$work/render.wav" "$start")"
    echo "$kind, export against export:   $(python3 "$here/compare-envelopes.py" "$work/$kind-1.wav" "$work/$kind-2.wav")"
done
