#!/usr/bin/env bash
# scripts/analyse.sh [BUILD_DIR]
# Static analysis of the product code (app/ serial/ protocol/ converter/ journal/ netcheck/ line/ workflows/ ctl/ sim/ main.cpp):
# clang-tidy with .clang-tidy, over BUILD_DIR's compile_commands.json (default: build, which
# must be built so that Qt's generated headers exist), and cppcheck. Fails on any finding;
# a deliberate exception is a suppression with its reason, in .clang-tidy or
# scripts/cppcheck-suppressions.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages clang-tidy cppcheck

build=${1:-build}
[ -f "$build/compile_commands.json" ] || { echo "analyse: $build/compile_commands.json is missing; configure and build first"; exit 1; }
status=0

log="$build/clang-tidy.log"
echo "analyse: clang-tidy"
if ! run-clang-tidy -p "$build" -j2 -quiet \
        "$PWD/(app|serial|protocol|converter|journal|netcheck|line|workflows|ctl|sim)/.*\.(cpp|c)\$|$PWD/main\.cpp\$" >"$log" 2>&1 \
        || grep -Eq '(warning|error):' "$log"; then
    grep -E -A3 '(warning|error):' "$log" || tail -n 40 "$log"
    echo "analyse: clang-tidy has findings (full log: $log)"
    status=1
fi

echo "analyse: cppcheck"
common=(--enable=warning,style,performance,portability --inline-suppr --quiet --error-exitcode=1
        --suppressions-list=scripts/cppcheck-suppressions.txt
        --template='{file}:{line}: {severity}: {message} [{id}]')
cppcheck "${common[@]}" --library=qt --std=c++20 --language=c++ -I . -j2 \
    app serial protocol converter journal netcheck line workflows ctl sim/*.cpp main.cpp || status=1
# The preload library is C, built on its own.
cppcheck "${common[@]}" --std=c11 --language=c -I sim/ptyreport sim/ptyreport/*.c || status=1

[ "$status" -eq 0 ] && echo "analyse: no findings"
exit "$status"
