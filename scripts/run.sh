#!/usr/bin/env bash
# Builds the program, installs it into the learner's program folder as scripts/install.sh does
# (installing the missing Debian packages that building and running it need), and starts it
# from there. The learner's progress, grade selection and notes pages live in that folder, so
# deleting a build folder never touches them.
#
#   scripts/run.sh [--prefix DIR] [--build-dir DIR] [--no-build] [--] [program arguments...]
#
#   --prefix DIR     the program folder (default: ${XDG_DATA_HOME:-~/.local/share}/tarvik)
#   --build-dir DIR  the build folder (default: build-program), as for install.sh
#   --no-build       install what the build folder holds, without building
#
# This script used to start the program inside build/app. Files of a learner found there
# (config.txt, Data/경험치.txt, notes pages) are offered for moving into the program folder
# while that holds none of its own; nothing is deleted, and nothing is replaced.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
script_name=run
# shellcheck source-path=SCRIPTDIR/..
# shellcheck source=packaging/common.sh
. "$top/packaging/common.sh"

usage() {
    sed -n '/^#   scripts/,/^#   --no-build/p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
}

prefix=$(data_home)/tarvik
install_options=()
while [ $# -gt 0 ]; do
    case $1 in
    --prefix | --build-dir)
        [ $# -ge 2 ] || { usage >&2; exit 2; }
        if [ "$1" = --prefix ]; then prefix=$2; else install_options+=(--build-dir "$2"); fi
        shift 2
        ;;
    --prefix=*) prefix=${1#*=}; shift ;;
    --build-dir=*) install_options+=(--build-dir "${1#*=}"); shift ;;
    --no-build) install_options+=(--no-build); shift ;;
    -h | --help) usage; exit 0 ;;
    --) shift; break ;;
    *) break ;;
    esac
done
prefix=$(absolute_folder "$prefix")

"$here/install.sh" --prefix "$prefix" "${install_options[@]}"

# The learner's files in a program folder, one a line, relative to it.
learner_files() {
    local folder=$1 f name
    if [ -f "$folder/config.txt" ]; then printf '%s\n' config.txt; fi
    [ -d "$folder/Data" ] || return 0
    for f in "$folder"/Data/*; do
        name=${f##*/}
        [ -f "$f" ] || continue
        if [ "$name" = 경험치.txt ] || one_character "$name"; then printf 'Data/%s\n' "$name"; fi
    done
}

# "progress, grade selection and 3 notes pages"
describe() {
    local parts=() pages=0 f
    for f in "$@"; do
        case $f in
        config.txt) parts+=("grade selection") ;;
        Data/경험치.txt) parts=("progress" "${parts[@]}") ;;
        *) pages=$((pages + 1)) ;;
        esac
    done
    if [ "$pages" -eq 1 ]; then parts+=("1 notes page"); elif [ "$pages" -gt 1 ]; then parts+=("$pages notes pages"); fi
    local text=${parts[0]} i
    for ((i = 1; i < ${#parts[@]}; i++)); do
        if [ "$i" -eq $((${#parts[@]} - 1)) ]; then text+=" and ${parts[i]}"; else text+=", ${parts[i]}"; fi
    done
    printf '%s\n' "$text"
}

# Offers to move a learner's files from build/app, where earlier runs kept them.
offer_move() {
    local old=$top/build/app found=() mine=() what answer f left=()
    [ -d "$old" ] || return 0
    [ "$old" -ef "$prefix" ] && return 0
    mapfile -t found < <(learner_files "$old")
    [ ${#found[@]} -gt 0 ] || return 0
    what=$(describe "${found[@]}")
    mapfile -t mine < <(learner_files "$prefix")
    if [ ${#mine[@]} -gt 0 ]; then
        echo "run: $old still holds files of earlier runs ($what); Tarvik now keeps your files in $prefix"
        return 0
    fi
    echo "run: your files of earlier runs ($what) are in $old;"
    echo "run: Tarvik now keeps your files in $prefix"
    if [ -n "$(find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$old/tarvik*" -print -quit 2>/dev/null)" ]; then
        echo "run: a Tarvik started from $old is running; close it and run this again to move them"
        return 0
    fi
    if ! [ -t 0 ] || ! [ -t 1 ]; then
        echo "run: run this in a terminal to move them there, or move them yourself while Tarvik is closed"
        return 0
    fi
    read -r -p "run: move them there? [Y/n] " answer || answer=n
    case $answer in
    '' | [Yy]*) ;;
    *)
        echo "run: left them in $old"
        return 0
        ;;
    esac
    for f in "${found[@]}"; do
        mkdir -p -- "$(dirname -- "$prefix/$f")"
        mv -n -- "$old/$f" "$prefix/$f" || true
        if [ -e "$old/$f" ] || [ -L "$old/$f" ]; then left+=("$f"); fi
    done
    if [ ${#left[@]} -eq 0 ]; then
        echo "run: moved them to $prefix"
    else
        echo "run: moved them to $prefix except these, which stay in $old:" >&2
        printf '  %s\n' "${left[@]}" >&2
    fi
}
offer_move

exec "$prefix/tarvik" "$@"
