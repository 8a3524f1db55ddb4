#!/usr/bin/env bash
# Renders the application icon (app/resources/vx3915-set.svg) into the hicolor sizes under
# packaging/icons/. Run after changing the SVG and commit the PNGs: builds need no renderer.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages librsvg2-bin

for size in 16 24 32 48 64 128 256; do
    mkdir -p "packaging/icons/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" app/resources/vx3915-set.svg \
        -o "packaging/icons/${size}x${size}/io.github.velto.vx3915set.png"
done
echo "render-icons: packaging/icons/ updated"
