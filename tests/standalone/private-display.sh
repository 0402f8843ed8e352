# Sourced by the stand-alone tests: a private Xvfb screen (1920 x 1080) and a private home, so the app's
# saved settings stay out of the user's own. On exit it stops the app if `app_pid` names a live one,
# then the screen, and removes the home. Sets DISPLAY and `home_dir`.
display_number=$((90 + RANDOM % 400))
Xvfb ":$display_number" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
home_dir="$(mktemp -d)"
app_pid=""
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill -9 "$app_pid" 2>/dev/null || true; fi
    kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$home_dir"
}
trap cleanup EXIT
export DISPLAY=":$display_number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
