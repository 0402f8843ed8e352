#!/usr/bin/env bash
# Sets the machine up, builds, and starts the stand-alone app. Without a display it renders a short
# demo (a sustained chord through the current sound) into the build folder instead.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"

app="$here/build/Soravik_artefacts/Release/Standalone/SORAVIK"

if [ -n "${DISPLAY:-}" ]; then
    exec "$app" "$@"
fi

demo="$here/build/soravik-demo.wav"
"$here/build/bin/soravik-render" --seconds 8 chord "$demo"
echo "No display: rendered a demo to $demo"
