#!/usr/bin/env bash
# scripts/stress-tests.sh [BUILD] [N]
# Runs the whole ctest of a configured and built folder (default build/) N times (default 3)
# while two busy loops occupy both cores, as a loaded machine or CI runner would, then stops
# them. Prints each run's failures and the totals; fails when any run failed. A test that
# fails here depends on timing: give it a wider bound with a reason, or remove the dependence.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build}
RUNS=${2:-3}
if [ ! -f "$BUILD/CTestTestfile.cmake" ]; then
    echo "stress: $BUILD is not a built folder with tests (see README)" >&2
    exit 2
fi
# A sanitizer build needs the options scripts/sanitize.sh gives it: the tests preload the
# simulator's uninstrumented library ahead of the ASan runtime.
if grep -q '^VX3915_SANITIZE:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
    export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

busy=()
stop_busy() {
    for pid in "${busy[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    busy=()
}
trap stop_busy EXIT INT TERM
for _ in 1 2; do
    bash -c 'while :; do :; done' &
    busy+=("$!")
done
echo "stress: busy loops ${busy[*]} on both cores; $RUNS runs of the tests in $BUILD"

failed_runs=0
declare -A failures=()
for run in $(seq 1 "$RUNS"); do
    log="$BUILD/stress-run-$run.log"
    start=$SECONDS
    if ctest --test-dir "$BUILD" --output-on-failure -j2 >"$log" 2>&1; then
        echo "stress: run $run/$RUNS passed ($((SECONDS - start)) s)"
    else
        failed_runs=$((failed_runs + 1))
        names=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$log" | tr '\n' ' ')
        for name in $names; do
            failures[$name]=$((${failures[$name]:-0} + 1))
        done
        echo "stress: run $run/$RUNS FAILED ($((SECONDS - start)) s): ${names:-see $log} (output in $log)"
    fi
done
stop_busy

echo "stress: $RUNS runs, $failed_runs failed"
for name in "${!failures[@]}"; do
    echo "stress:   $name failed in ${failures[$name]} of $RUNS runs"
done
[ "$failed_runs" -eq 0 ]
