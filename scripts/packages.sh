# Sourced by the other scripts: installs Debian packages that are missing.
#
#   ensure_packages NAME...   installs those of the named packages that are not installed yet
#   ensure_clang              clang, and the compiler runtime of the installed clang's version
#                             (the sanitizer and libFuzzer libraries)
#   program_packages          what building and running the program needs (scripts/setup.sh)
#   test_packages             what the tests need on top (scripts/setup.sh --tests, which
#                             scripts/test.sh runs)
#
# Installs with apt-get, as root or through sudo, running apt-get update first. Returns
# non-zero when it cannot install.
# shellcheck shell=bash

# shellcheck disable=SC2034
program_packages=(
    # toolchain
    g++ cmake ninja-build pkg-config
    # toolkit and its platform plugins (xcb for a desktop, offscreen for tests); Qt's CMake
    # files look for OpenGL
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
    # Korean fonts with full Hanja coverage
    fonts-nanum fonts-nanum-extra fonts-noto-cjk fontconfig
    # install.sh checks the menu entry and refreshes the menu
    desktop-file-utils
)

# clang and its runtime come with ensure_clang.
# shellcheck disable=SC2034
test_packages=(
    googletest libgtest-dev libgmock-dev
    # a display for the window tests and screenshots
    xvfb xauth x11-utils imagemagick
    # the Hanja dictionary the character file is rebuilt from
    libhangul-data
    # an independent RTF implementation for the interoperability tests
    libreoffice-writer-nogui
    # the fuzz targets
    clang
)

# True when a Debian package is installed.
package_installed() {
    command -v dpkg-query >/dev/null 2>&1 &&
        dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

ensure_packages() {
    local missing=() p
    for p in "$@"; do
        package_installed "$p" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "need root or sudo to install ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq &&
        "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The major version of the clang on PATH ("Debian clang version 14.0.6" gives 14).
clang_major_version() {
    local v
    v=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\)\..*/\1/p' | head -n1)
    [ -n "$v" ] || return 1
    printf '%s\n' "$v"
}

# clang, and its runtime where clang's resource folder lacks it: Debian packages the runtime
# of clang N as libclang-rt-N-dev, which clang does not pull in without recommends (older
# releases ship it in libclang-common-N-dev, which clang-N depends on).
ensure_clang() {
    ensure_packages clang || return 1
    local n resources
    n=$(clang_major_version) || {
        echo "cannot tell the version of $(command -v clang)" >&2
        return 1
    }
    resources=$(clang -print-resource-dir 2>/dev/null) || resources=
    if [ -n "$resources" ] && [ -d "$resources/lib" ] &&
        [ -n "$(find "$resources/lib" -name 'libclang_rt.fuzzer*' -print -quit 2>/dev/null)" ]; then
        return 0
    fi
    ensure_packages "libclang-rt-$n-dev"
}
