#!/usr/bin/env bash
# Builds (installing what is missing) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ensure_packages "${VX3915_BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX3915_WERROR=ON -DVX3915_TESTS=ON
cmake --build build
ctest --test-dir build --output-on-failure -j2
scripts/fuzz.sh
