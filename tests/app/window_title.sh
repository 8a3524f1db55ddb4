#!/usr/bin/env bash
# tests/app/window_title.sh VX3915_SET
# The title that desktops show is the window's own, exactly, in both the EWMH name
# (_NET_WM_NAME, UTF-8) and the old WM_NAME: nothing such as an application name is appended.
# Runs the real program on a private Xvfb server and reads the properties with xprop.
set -euo pipefail
app=${1:?usage: window_title.sh VX3915_SET}
for tool in Xvfb xprop xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d -t vx3915-title.XXXXXX)
xvfb_pid=""
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd picks a free display number, so tests can run side by side.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

mkdir "$work/devices"
env -u QT_QPA_PLATFORM VX3915_DEVICE_DIR="$work/devices" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1) || true
[ -n "$window" ] || { echo "FAIL: no window appeared: $(cat "$work/app.log")"; exit 1; }

expected='Velto VX-3915 SET SOFTWARE V1.6'
failures=0
for property in _NET_WM_NAME WM_NAME; do
    line=$(xprop -id "$window" "$property")
    # xprop prints: NAME(TYPE) = "text"
    actual=${line#*= \"}
    actual=${actual%\"}
    if [ "$actual" = "$expected" ]; then
        echo "ok: $property = \"$actual\""
    else
        echo "FAIL: $property reads: $line"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
