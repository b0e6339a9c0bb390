#!/usr/bin/env bash
# Times the program's start-up against its floor, with hyperfine, under Xvfb (xcb) and on Qt's
# offscreen platform, and takes both sides' peak memory with GNU time.
#
#   bench/startup.sh BUILD-FOLDER OUT-FOLDER
#
# The program side is startup_program copied into a prepared program folder (the shipped
# character file, a progress file, every grade box on); the floor side is startup_floor. Both
# end themselves once the large character's first paint has reached the screen and write
# nothing, so the folder is the same for every run. The two are run in alternating rounds
# (program first, then floor first), so a change in the machine's load falls on both.
#
# Environment: TARVIK_STARTUP_ROUNDS (default 8), TARVIK_STARTUP_RUNS per round and side
# (default 10), TARVIK_STARTUP_RSS_RUNS (default 11).
set -euo pipefail

build=$1
out=$2
rounds=${TARVIK_STARTUP_ROUNDS:-8}
runs=${TARVIK_STARTUP_RUNS:-10}
rss_runs=${TARVIK_STARTUP_RSS_RUNS:-11}
bin=$build/bench

work=$(mktemp -d -t tarvik-startup-XXXXXX)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

program_folder=$work/program
"$bin/prepare_program_folder" "$program_folder" >"$out/character-file.txt"
cp "$bin/startup_program" "$program_folder/"
program=$program_folder/startup_program
floor=$bin/startup_floor
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

# A display of our own: the first number from 90 that no server answers on and where ours
# starts (Xvfb refuses a number another server holds).
for n in $(seq 90 199); do
    DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        kill -0 "$xvfb_pid" 2>/dev/null || break
        DISPLAY=:$n xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && DISPLAY=:$n xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=:$n
        break
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
[ -n "$xvfb_pid" ] || { echo "startup: no display could be started" >&2; exit 1; }

for platform in xcb offscreen; do
    export QT_QPA_PLATFORM=$platform
    # Each side must run and draw its character (exit 0) before it is timed.
    "$program" >/dev/null
    "$floor" >/dev/null
    for r in $(seq "$rounds"); do
        if [ $((r % 2)) -eq 1 ]; then
            order=(-n program "$program" -n floor "$floor")
        else
            order=(-n floor "$floor" -n program "$program")
        fi
        hyperfine -N --style none --warmup 2 --runs "$runs" \
            --export-json "$out/startup-$platform-$r.json" "${order[@]}" >/dev/null \
            2>>"$out/hyperfine.log"
    done
    : >"$out/rss-$platform.txt"
    for _ in $(seq "$rss_runs"); do
        for side in program floor; do
            command=$program
            [ "$side" = floor ] && command=$floor
            /usr/bin/time -f %M -o "$work/rss" "$command" >/dev/null
            echo "$side $(tail -1 "$work/rss")" >>"$out/rss-$platform.txt"
        done
    done
done
