#!/usr/bin/env bash
# Builds (installing what is missing) and runs every check: the fuzz targets, the analysers,
# every test under the sanitizers, the Debian package, and last every test of the main build,
# so that its summary closes the output. Every stage runs; the exit status says whether all
# passed.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ensure_packages "${VX3915_BUILD_PACKAGES[@]}" "${VX3915_CHECK_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX3915_WERROR=ON -DVX3915_TESTS=ON
cmake --build build -j2

failed=()
stage() {
    local name=$1
    shift
    echo "=== $name"
    "$@" || failed+=("$name")
}
stage fuzz scripts/fuzz.sh
stage analysis scripts/analyse.sh build
stage sanitizers scripts/sanitize.sh
stage package scripts/check-package.sh build
if [ ${#failed[@]} -ne 0 ]; then
    echo "=== failed before the main tests: ${failed[*]}"
fi
echo "=== tests"
ctest --test-dir build --output-on-failure -j2 || failed+=(tests)
if [ ${#failed[@]} -ne 0 ]; then
    echo "=== failed: ${failed[*]}"
    exit 1
fi
