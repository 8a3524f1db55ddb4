#!/usr/bin/env bash
# ./run.sh        build (installing what is missing) and start the utility
# ./run.sh demo   the same, wired to a simulated converter on COM1
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ensure_packages "${VX3915_BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX3915_TESTS=OFF >/dev/null
cmake --build build
if [ "${1:-}" = demo ]; then
    exec scripts/demo.sh build
fi
exec build/vx3915-set
