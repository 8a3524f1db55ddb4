#!/usr/bin/env bash
# scripts/sanitize.sh
# Builds everything with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer in
# build-asan/ and runs every test there. Fails on a failed test or on any sanitizer report,
# also from a process the tests start (the simulator, probes, helpers run as another user):
# ASan and LSan reports go to files in build-asan/sanitizer-reports/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${VX3915_BUILD_PACKAGES[@]}"

BUILD=build-asan
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX3915_WERROR=ON \
    -DVX3915_SANITIZE=ON -DVX3915_TESTS=ON >/dev/null
cmake --build "$BUILD" -j2

reports="$PWD/$BUILD/sanitizer-reports"
rm -rf "$reports" && mkdir -p "$reports"
# Tests that drop privileges write here too.
chmod 1777 "$reports"

# verify_asan_link_order=0: tests preload the simulator's line-settings library, which is plain
# C and uninstrumented, ahead of the ASan runtime.
sanitizer_common="log_path=$reports/report:print_stacktrace=1"
export ASAN_OPTIONS="$sanitizer_common:verify_asan_link_order=0:detect_leaks=1"
export UBSAN_OPTIONS="$sanitizer_common:halt_on_error=1"
export LSAN_OPTIONS="$sanitizer_common"

status=0
ctest --test-dir "$BUILD" --output-on-failure -j2 2>&1 | tee "$BUILD/ctest.log" || status=1
# UBSan, run inside ASan, writes to the standard error whatever log_path says.
if grep -Eq 'runtime error:|ERROR: (Address|Leak)Sanitizer' "$BUILD/ctest.log"; then
    echo "sanitize: sanitizer reports in the tests' output (above)"
    status=1
fi

if compgen -G "$reports/report*" >/dev/null; then
    for file in "$reports"/report*; do
        echo "=== $file"
        head -n 80 "$file"
    done
    echo "sanitize: $(ls "$reports" | wc -l) sanitizer reports"
    status=1
else
    echo "sanitize: no sanitizer reports"
fi
exit "$status"
