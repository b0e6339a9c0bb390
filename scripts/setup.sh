#!/usr/bin/env bash
# Installs every Debian package the build and the tests need (skipping what is there), then
# configures and builds the program, the tools and the tests.
#
#   scripts/setup.sh [build-folder]      default: build
#
# Environment: TARVIK_CMAKE_ARGS adds CMake options (for example -DTARVIK_SANITIZE=ON).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
build=${1:-$top/build}

packages=(
    # toolchain
    g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
    # toolkit and its platform plugins (xcb for a desktop, offscreen for tests)
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
    # tests and benchmarks (poppler-utils looks at the printable cards)
    googletest libgtest-dev libgmock-dev libbenchmark-dev hyperfine poppler-utils
    # a display for the window tests and screenshots
    xvfb xauth x11-utils imagemagick
    # Korean fonts with full Hanja coverage
    fonts-nanum fonts-nanum-extra fonts-noto-cjk fontconfig
    # the Hanja dictionary used for usage examples
    libhangul-data
    # an independent RTF implementation for the interoperability tests
    libreoffice-writer-nogui
    # desktop entry checks
    desktop-file-utils
)

# shellcheck source=scripts/packages.sh
. "$here/packages.sh"
ensure_packages "${packages[@]}"

# shellcheck disable=SC2086
cmake -S "$top" -B "$build" -G Ninja ${TARVIK_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)"
