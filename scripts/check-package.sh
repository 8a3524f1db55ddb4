#!/usr/bin/env bash
# scripts/check-package.sh [BUILD_DIR]
# Builds the Debian package from a configured and built BUILD_DIR (default: build), unpacks it
# into a scratch root and checks that a desktop finds everything where it looks: the binary,
# the desktop entry, the icons, the metainfo, the manual page and the copyright, that the
# entry and metainfo validate, that lintian finds no error or warning, that Depends names the
# Qt 6 libraries, and that the unpacked binary answers --help and --version, starts and keeps
# running.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages dpkg-dev desktop-file-utils appstream file lintian

build=${1:-build}
app_id=io.github.velto.vx3915set
failures=0
fail() {
    echo "package: FAIL: $*"
    failures=$((failures + 1))
}

rm -rf "$build/packages"
cpack --config "$build/CPackConfig.cmake" -B "$build/packages" >"$build/cpack.log" 2>&1 || {
    cat "$build/cpack.log"
    echo "package: cpack failed"
    exit 1
}
deb=$(ls "$build"/packages/*.deb)

root=$(mktemp -d -t vx3915-package.XXXXXX)
devices=$(mktemp -d -t vx3915-devices.XXXXXX)
app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then
        kill -KILL "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$root" "$devices"
}
trap cleanup EXIT
dpkg -x "$deb" "$root"

# Where a desktop looks for each file.
[ -x "$root/usr/bin/vx3915-set" ] || fail "usr/bin/vx3915-set is missing or not executable"
[ -x "$root/usr/bin/vx3915-ctl" ] || fail "usr/bin/vx3915-ctl is missing or not executable"
[ -f "$root/usr/share/man/man1/vx3915-ctl.1.gz" ] || fail "the manual page vx3915-ctl(1) is missing"
[ -f "$root/usr/share/bash-completion/completions/vx3915-ctl" ] || fail "the bash completion is missing"
[ -f "$root/usr/share/zsh/vendor-completions/_vx3915-ctl" ] || fail "the zsh completion is missing"
desktop="$root/usr/share/applications/$app_id.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
[ -f "$desktop" ] || fail "usr/share/applications/$app_id.desktop is missing"
[ -f "$metainfo" ] || fail "usr/share/metainfo/$app_id.metainfo.xml is missing"
for size in 16 24 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    if [ ! -f "$icon" ]; then
        fail "the ${size}x${size} icon is missing"
    elif ! file -b "$icon" | grep -q "PNG image data, $size x $size,"; then
        fail "the ${size}x${size} icon is $(file -b "$icon")"
    fi
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "the scalable icon is missing"
[ -d "$root/usr/lib" ] && fail "the package ships libraries: $(find "$root/usr/lib" -type f)"
[ -e "$root/usr/bin/vx3915-sim" ] && fail "the simulator is a test fixture and must not ship"

# The entry and the metainfo as the desktop's own tools read them.
if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
    grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the icon $app_id"
    grep -qx "Exec=vx3915-set" "$desktop" || fail "the desktop entry does not start vx3915-set"
fi
if [ -f "$metainfo" ]; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
        || fail "the metainfo does not launch $app_id.desktop"
fi

# Debian's documentation: the copyright, the changelog and a manual page for each program.
doc="$root/usr/share/doc/vx3915-set"
[ -f "$doc/copyright" ] || fail "usr/share/doc/vx3915-set/copyright is missing"
[ -f "$doc/changelog.gz" ] || fail "usr/share/doc/vx3915-set/changelog.gz is missing"
for program in "$root"/usr/bin/*; do
    page="$root/usr/share/man/man1/$(basename "$program").1.gz"
    [ -f "$page" ] || fail "no manual page for $(basename "$program")"
done

# lintian: no error and no warning (information and pedantic tags are shown, not counted).
lintian --tag-display-limit 0 "$deb" >"$build/lintian.log" 2>&1 || true
if grep -E '^[EW]: ' "$build/lintian.log"; then
    fail "lintian reports errors or warnings (above)"
fi
grep -Ev '^[EW]: ' "$build/lintian.log" || true

# The command line answers without a display, and refuses what it does not know.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/vx3915-set" --help 2>&1) \
    || fail "vx3915-set --help failed: $help"
grep -q -- '--version' <<<"$help" || fail "vx3915-set --help does not list --version: $help"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/vx3915-set" --version 2>&1) \
    || fail "vx3915-set --version failed: $version"
[ "$version" = "vx3915-set $(dpkg-deb -f "$deb" Version)" ] || fail "vx3915-set --version says: $version"

# Depends comes from dpkg-shlibdeps: it must name the Qt 6 libraries the binary links, and
# libpq5, which vx3915-ctl's journal in PostgreSQL needs.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libpq5; do
    grep -q "\b$lib\b" <<<"$depends" || fail "Depends does not name $lib: $depends"
done
# Linked against the system's Qt, with no path into the build tree.
if readelf -d "$root/usr/bin/vx3915-set" | grep -Eq 'RPATH|RUNPATH'; then
    fail "the binary carries a library path: $(readelf -d "$root/usr/bin/vx3915-set" | grep -E 'RPATH|RUNPATH')"
fi

# The unpacked binary starts on the system's Qt and keeps running until it is told to end.
QT_QPA_PLATFORM=offscreen VX3915_DEVICE_DIR="$devices" "$root/usr/bin/vx3915-set" \
    >"$devices/out.log" 2>&1 &
app_pid=$!
sleep 2
if kill -0 "$app_pid" 2>/dev/null; then
    kill -TERM "$app_pid"
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    # 143: ended by SIGTERM, as asked.
    [ "$status" -eq 143 ] || [ "$status" -eq 0 ] || fail "the binary ended with status $status on SIGTERM"
else
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    fail "the unpacked binary ended within 2 s with status $status: $(cat "$devices/out.log")"
fi

# The command-line tool runs on the system's Qt without a display.
ctl_version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/vx3915-ctl" --version 2>&1) \
    || fail "vx3915-ctl --version failed: $ctl_version"
readelf -d "$root/usr/bin/vx3915-ctl" | grep -Eq 'libQt6(Widgets|Gui)' \
    && fail "vx3915-ctl links the window toolkit: $(readelf -d "$root/usr/bin/vx3915-ctl" | grep -E 'libQt6(Widgets|Gui)')"
zcat "$root/usr/share/man/man1/vx3915-ctl.1.gz" 2>/dev/null | grep -q '^\.TH VX3915-CTL 1 ' \
    || fail "vx3915-ctl.1.gz is not the manual page vx3915-ctl(1)"

if [ "$failures" -ne 0 ]; then
    echo "package: $failures failures in $deb"
    exit 1
fi
echo "package: ok: $(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"
