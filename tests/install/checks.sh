# Sourced by the install tests: counted checks and the closing line CTest's log shows.
# shellcheck shell=bash

failures=0
passes=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { passes=$((passes + 1)); }
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then pass; else fail "$what"; fi
}
# The last line of a test: "N passed, M failed", and its exit status.
finish_checks() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}
