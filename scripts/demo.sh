#!/usr/bin/env bash
# scripts/demo.sh BUILD_DIR [SIMULATOR OPTIONS...]
# Starts a simulated converter linked as COM1 in a private device folder, runs the utility on
# it, and cleans up when the utility exits. Simulator options (see BUILD_DIR/sim/vx3915-sim
# --help) set up another converter, e.g. --speed 57600 --parity Even.
set -euo pipefail

build=${1:?usage: scripts/demo.sh BUILD_DIR [SIMULATOR OPTIONS...]}
shift
sim="$build/sim/vx3915-sim"
preload="$build/sim/libvx3915-ptyreport.so"
app="$build/vx3915-set"
for file in "$sim" "$preload" "$app"; do
    if [ ! -e "$file" ]; then
        echo "demo: $file is missing; build first (./run.sh demo does)." >&2
        exit 1
    fi
done

devices=$(mktemp -d -t vx3915-demo.XXXXXX)
sim_pid=""
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$devices"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The simulator itself runs without the preload library: it belongs to the utility's side.
"$sim" --link "$devices/com1" --frames "$devices/frames.log" "$@" >"$devices/sim.out" 2>"$devices/sim.err" &
sim_pid=$!
for _ in $(seq 50); do
    [ -s "$devices/sim.out" ] && break
    if ! kill -0 "$sim_pid" 2>/dev/null; then
        sim_pid=""
        break
    fi
    sleep 0.1
done
if [ ! -s "$devices/sim.out" ]; then
    echo "demo: the simulated converter did not start:" >&2
    cat "$devices/sim.err" >&2
    exit 1
fi
echo "demo: simulated converter on COM1 ($(head -n 1 "$devices/sim.out")); frames it receives: $devices/frames.log"

# LD_PRELOAD lets the simulator see the parity the utility asks for, as a real line would.
VX3915_DEVICE_DIR="$devices" LD_PRELOAD="$preload" "$app"
