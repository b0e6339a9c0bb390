#!/usr/bin/env bash
# Rebuilds the shipped character file Data/한자DB.txt from tools/chardb/hanja-grades.tsv and
# libhangul's Hanja dictionary, measuring the lines in the window's fonts (the Debian packages
# libhangul-data, fonts-nanum and fonts-noto-cjk, installed through apt-get when missing). The
# same inputs and fonts always give the same bytes.
#
#   scripts/chardb.sh [build-folder]      default: build-chardb
#
# Environment: TARVIK_CMAKE_ARGS adds CMake options when the build folder is first configured.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
build=${1:-$top/build-chardb}
dictionary=/usr/share/libhangul/hanja/hanja.txt

if [ ! -f "$dictionary" ] || ! fc-list 2>/dev/null | grep -q NanumGothic; then
    # shellcheck source=scripts/packages.sh
    . "$here/packages.sh"
    echo "chardb: the dictionary or the window's fonts are missing"
    ensure_packages libhangul-data fonts-nanum fonts-noto-cjk fontconfig
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    # shellcheck disable=SC2086
    cmake -S "$top" -B "$build" "${generator[@]}" ${TARVIK_CMAKE_ARGS:-}
fi
cmake --build "$build" --target chardb --parallel "$(nproc)"

"$build/tools/chardb/chardb" \
    --grades "$top/tools/chardb/hanja-grades.tsv" \
    --dictionary "$dictionary" \
    --output "$top/Data/한자DB.txt"
