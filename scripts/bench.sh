#!/usr/bin/env bash
# scripts/bench.sh [BUILD_DIR]
# Builds the benchmarks (optimised, in build-bench/ by default) and runs them: the log pane's
# append cost and memory (at the log's limit of 65,536,000 characters, and after Clear), the
# window's memory under a flood of random bytes during Connect, then the workflows against the simulated converter (about two minutes, in real
# time). They print figures and never fail on time.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${VX3915_BUILD_PACKAGES[@]}" postgresql

build=${1:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_logpane bench_flood bench_workflows bench_ctl bench_journal vx3915-ctl vx3915-sim vx3915-ptyreport -j2

export QT_QPA_PLATFORM=offscreen
echo "== log pane"
"$build/bench/bench_logpane"
echo
echo "== a port that floods the window during Connect (about 45 s)"
"$build/bench/bench_flood"
echo
echo "== workflows"
# The preload library lets the simulator see the parity this process asks for.
VX3915_SIM="$PWD/$build/sim/vx3915-sim" \
VX3915_PTYREPORT="$PWD/$build/sim/libvx3915-ptyreport.so" \
LD_PRELOAD="$PWD/$build/sim/libvx3915-ptyreport.so" \
    "$build/bench/bench_workflows"
echo
echo "== provision's journal: a file and a database"
"$build/bench/bench_journal"
echo
echo "== vx3915-ctl write, read and provision"
# The speed and parity stay as they are, so the simulator needs no preload library here.
VX3915_SIM="$PWD/$build/sim/vx3915-sim" VX3915_CTL="$PWD/$build/ctl/vx3915-ctl" "$build/bench/bench_ctl"
