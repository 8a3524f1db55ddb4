#!/usr/bin/env bash
# Builds the protocol fuzz targets with clang and the sanitizers in build-fuzz/ and runs each
# for a short fixed time. Exits non-zero on any crash, sanitizer report or broken invariant.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages clang "$(clang_runtime_package)"

SECONDS_PER_TARGET=${VX3915_FUZZ_SECONDS:-15}
BUILD=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVX3915_FUZZ=ON -DVX3915_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target vx3915_fuzzers -j2

run_target() {
    local target=$1 seeds=$2
    # A scratch corpus, so the committed seeds stay small.
    local work="$BUILD/fuzz-work/$target"
    rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
    echo "fuzz: $target for ${SECONDS_PER_TARGET}s"
    if ! "$BUILD/fuzz/$target" "$work/corpus" "fuzz/corpus/$seeds" \
            -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$work/artifacts/" -print_final_stats=1 >"$work/log" 2>&1; then
        tail -n 60 "$work/log"
        echo "fuzz: $target FAILED (input kept in $work/artifacts/)"
        return 1
    fi
    grep -E '^(stat::number_of_executed_units|Done)' "$work/log" || true
}

status=0
run_target fuzz_replies_report report || status=1
run_target fuzz_encoders encoders || status=1
[ "$status" -eq 0 ] && echo "fuzz: no findings"
exit "$status"
