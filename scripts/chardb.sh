#!/usr/bin/env bash
# Rebuilds the shipped character file Data/한자DB.txt from tools/chardb/hanja-grades.tsv and
# libhangul's Hanja dictionary, measuring the lines in the window's fonts (the Debian package
# libhangul-data, through apt-get when it is missing, with what building the program needs,
# the fonts among it). The same inputs and fonts always give the same bytes.
#
#   scripts/chardb.sh [build-folder]      default: build-chardb
#
# Environment: TARVIK_CMAKE_ARGS adds CMake options when the build folder is first configured.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
build=${1:-$top/build-chardb}
dictionary=/usr/share/libhangul/hanja/hanja.txt

# shellcheck source=scripts/packages.sh
. "$here/packages.sh"
ensure_packages "${program_packages[@]}"
if [ ! -f "$dictionary" ]; then
    echo "chardb: $dictionary is missing"
    ensure_packages libhangul-data
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    # shellcheck disable=SC2086
    cmake -S "$top" -B "$build" -G Ninja -DTARVIK_TESTS=OFF ${TARVIK_CMAKE_ARGS:-}
fi
cmake --build "$build" --target chardb --parallel "$(nproc)"

"$build/tools/chardb/chardb" \
    --grades "$top/tools/chardb/hanja-grades.tsv" \
    --dictionary "$dictionary" \
    --output "$top/Data/한자DB.txt"
