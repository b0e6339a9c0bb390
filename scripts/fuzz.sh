#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while, several at once, starting
# from the committed seed corpus. Prints the executions each target reached; exits non-zero
# when a target found a crash, a leak, a hang or a broken property (the input that did it is
# kept in build-fuzz/artifacts/<target>/ and the log in build-fuzz/logs/<target>.log).
# Installs what it needs first: what the program needs, clang and clang's runtime.
#
#   scripts/fuzz.sh [seconds-per-target]      default: 60
#
# Environment: FUZZ_JOBS   targets run at once (default: the number of cores, at most 6)
#              FUZZ_TARGETS  which targets (default: every one that was built)
#              FUZZ_BUILD  the build folder (default: build-fuzz)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
seconds=${1:-60}
build=${FUZZ_BUILD:-$top/build-fuzz}
cores=$(nproc)
jobs=${FUZZ_JOBS:-$((cores < 6 ? cores : 6))}

# shellcheck source=scripts/packages.sh
. "$here/packages.sh"
ensure_packages "${program_packages[@]}"
ensure_clang

instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVIK_FUZZ=ON -DTARVIK_TESTS=OFF -DCMAKE_CXX_FLAGS="$instrument" >/dev/null
cmake --build "$build" --target fuzz_all --parallel "$jobs"

if [ -n "${FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<<"$FUZZ_TARGETS"
else
    targets=()
    for bin in "$build"/fuzz/fuzz_*; do
        [ -x "$bin" ] && targets+=("$(basename "$bin")")
    done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets built" >&2; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

run_one() {
    local name=$1
    local corpus=$build/corpus/$name artifacts=$build/artifacts/$name/
    mkdir -p "$corpus" "$artifacts" "$build/logs"
    # New inputs go to the build folder's corpus; the committed seeds are only read.
    local dirs=("$corpus")
    [ -d "$top/fuzz/corpus/$name" ] && dirs+=("$top/fuzz/corpus/$name")
    "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts" "${dirs[@]}" \
        >"$build/logs/$name.log" 2>&1
}

echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
pids=()
status=()
running=0
for i in "${!targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_one "${targets[$i]}" &
    pids[i]=$!
    running=$((running + 1))
done
for i in "${!targets[@]}"; do
    if wait "${pids[$i]}"; then status[i]=0; else status[i]=$?; fi
done

failed=0
printf '%-24s %14s %10s %8s  %s\n' target executions exec/s corpus result
for i in "${!targets[@]}"; do
    name=${targets[$i]}
    log=$build/logs/$name.log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n1)
    units=$(find "$build/corpus/$name" "$top/fuzz/corpus/$name" -type f 2>/dev/null | wc -l)
    if [ "${status[$i]}" -eq 0 ]; then
        result=ok
    else
        result="FAILED (exit ${status[$i]}; see $log)"
        failed=1
        grep -E '^(==[0-9]+==ERROR|SUMMARY|property broken|.*runtime error)' "$log" | head -n5 | sed 's/^/    /' >&2 || true
    fi
    printf '%-24s %14s %10s %8s  %s\n' "$name" "${execs:-?}" "${speed:-?}" "$units" "$result"
done
bad=0
for st in "${status[@]}"; do [ "$st" -eq 0 ] || bad=$((bad + 1)); done
echo "fuzz: $((${#targets[@]} - bad)) passed, $bad failed"
exit "$failed"
