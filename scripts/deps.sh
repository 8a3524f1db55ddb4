# Sourced by run.sh and test.sh: installs the Debian packages the build needs, only when
# they are missing. Uses sudo when not root.

VX3915_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libfontconfig-dev)
# What ./test.sh needs beyond the build: clang and its sanitizer runtime for the fuzz targets,
# the analysers, the tools that build and check the Debian package (readelf is in binutils,
# which dpkg-dev brings; lintian reads the manual pages with man-db), the X server and clients
# that the window's title test and the start-up benchmark use, and Qt's private Gui headers,
# with which the accessibility test turns accessibility on as a screen reader would.
VX3915_CHECK_PACKAGES=(clang libclang-rt-14-dev clang-tidy cppcheck dpkg-dev desktop-file-utils appstream file
    lintian man-db xvfb x11-utils xdotool libxcb1-dev qt6-base-private-dev)

ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
