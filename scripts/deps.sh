# Sourced by run.sh and test.sh: installs the Debian packages the build needs, only when
# they are missing. Uses sudo when not root.

# libpq-dev: vx3915-ctl's journal in PostgreSQL (the .deb then depends on libpq5).
VX3915_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libgl-dev libfontconfig-dev
    libpq-dev)

# clang's sanitizer and libFuzzer runtime comes in one package per clang version
# (libclang-rt-N-dev), and only the one that matches the clang in use works. Chosen here: the
# version of the installed clang, else the version that Debian's clang package would install
# (its Depends: clang-N), else the runtime of Debian's default clang.
clang_runtime_package() {
    local version
    version=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1) || true
    [ -n "$version" ] \
        || version=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1) \
        || true
    if [ -n "$version" ]; then
        echo "libclang-rt-$version-dev"
    else
        echo "libclang-rt-dev"
    fi
}

# What ./test.sh needs beyond the build: clang and its sanitizer runtime for the fuzz targets,
# the analysers, the tools that build and check the Debian package (readelf is in binutils,
# which dpkg-dev brings; lintian reads the manual pages with man-db), the X server and clients
# that the window's title test and the start-up benchmark use, and Qt's private Gui headers,
# with which the accessibility test turns accessibility on as a screen reader would, and a CJK
# font, without which the log test could not measure wide characters; the PostgreSQL server
# that the journal's database tests start in a temporary folder (initdb, pg_ctl).
VX3915_CHECK_PACKAGES=(clang "$(clang_runtime_package)" clang-tidy cppcheck dpkg-dev desktop-file-utils appstream file
    lintian man-db xvfb x11-utils xdotool libxcb1-dev qt6-base-private-dev fonts-wqy-zenhei postgresql)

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
