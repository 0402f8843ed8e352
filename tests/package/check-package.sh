#!/usr/bin/env bash
# Builds the Debian package of a configured and built tree, unpacks it into a scratch root as dpkg
# would install it, checks its layout and dependencies, and loads the installed VST3 and LV2 from
# there through the host test.
# Usage: check-package.sh BUILD_DIR HOST_TEST_BINARY
set -euo pipefail
build="$(cd "$1" && pwd)"
host_tests="$2"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "package: $*"
    exit 1
}

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) \
    || { cat "$scratch/cpack.log"; fail "cpack failed"; }
debs=("$scratch"/out/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $scratch/out"
deb="${debs[0]}"

root="$scratch/root"
dpkg -x "$deb" "$root"

vst3="$root/usr/lib/vst3/SORAVIK.vst3/Contents/x86_64-linux/SORAVIK.so"
lv2="$root/usr/lib/lv2/SORAVIK.lv2"
for file in "$vst3" "$lv2/manifest.ttl" "$lv2/dsp.ttl" "$lv2/libSORAVIK.so" \
    "$root/usr/bin/soravik" "$root/usr/bin/soravik-render" \
    "$root/usr/share/applications/soravik.desktop" "$root/usr/share/icons/hicolor/scalable/apps/soravik.svg"; do
    [ -e "$file" ] || fail "missing ${file#"$root"}"
done
[ -x "$root/usr/bin/soravik" ] && [ -x "$root/usr/bin/soravik-render" ] || fail "the programs are not executable"
grep -q '^Exec=soravik$' "$root/usr/share/applications/soravik.desktop" || fail "the desktop entry does not start soravik"

# Found by dpkg-shlibdeps from the binaries, plus the X11 libraries JUCE opens at run time.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libfftw3-single3 libflac12 libfreetype6 libasound2 libpng16-16 libstdc++6 libx11-6; do
    grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package: $depends"
done

"$root/usr/bin/soravik-render" --help >/dev/null || fail "the installed soravik-render does not run"

SORAVIK_TEST_VST3_BINARY="$vst3" SORAVIK_TEST_LV2_BUNDLE="$lv2" "$host_tests" \
    --gtest_filter='*LoadsWithProductIdentityAndStereoBuses*:*ProcessesAtSeveralRatesAndBlockSizes*:*StateRoundTripsThroughTheFormatLayer*'
