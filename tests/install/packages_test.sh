#!/usr/bin/env bash
# Runs the package installer of scripts/packages.sh against stand-ins for apt-get, dpkg-query,
# sudo, id and clang: waiting while another package manager holds the lock, giving up after the
# bounded time with a plain message instead of apt's, showing apt's other errors, and choosing
# the runtime package of the installed clang's version.
#
#   packages_test.sh SOURCE_FOLDER
#
# PATH holds only the stand-ins and a few plain tools, so no real package tool can be reached.
set -euo pipefail

source_folder=$1

tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT

# shellcheck source=tests/install/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
has() { grep -qF -- "$2" "$1"; }
lacks() { ! grep -qF -- "$2" "$1"; }

# The stand-ins. apt-get logs each call (its arguments and the environment it got) and fails
# with apt's lock message while $state/locked-calls says so (the lock of an update or of an
# install, as $state/locked-step says), or with $state/error when that exists.
bin=$tmp/bin
state=$tmp/state
mkdir -p "$bin" "$state"
for tool in bash cat env grep head mktemp rm sed sleep find mkdir; do
    ln -s -- "$(command -v "$tool")" "$bin/$tool"
done
cat >"$bin/apt-get" <<EOF
#!$(command -v bash)
state=$state
EOF
cat >>"$bin/apt-get" <<'EOF'
step=
for a in "$@"; do case $a in update | install) step=$a ;; esac; done
echo "apt-get $* DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-} LC_ALL=${LC_ALL:-} LANGUAGE=${LANGUAGE-unset}" >>"$state/log"
locked=$(cat "$state/locked-calls" 2>/dev/null || echo 0)
if [ "$locked" != 0 ] && [ "$step" = "$(cat "$state/locked-step" 2>/dev/null || echo update)" ]; then
    [ "$locked" = forever ] || echo $((locked - 1)) >"$state/locked-calls"
    if [ "$step" = update ]; then
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (unattended-upgr)" >&2
        echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    else
        # As apt 2.6 does, it waits for the time given, and then names the holder only when
        # that time was 0.
        timeout=0
        for a in "$@"; do case $a in DPkg::Lock::Timeout=*) timeout=${a#*=} ;; esac; done
        if [ "$timeout" = 0 ]; then
            echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 77 (packagekitd)" >&2
        else
            sleep "$timeout"
        fi
        echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    fi
    exit 100
fi
if [ -f "$state/error" ] && [ "$step" = install ]; then cat "$state/error" >&2; exit 100; fi
if [ "$step" = install ]; then
    names=0
    for a in "$@"; do
        if [ "$a" = install ]; then names=1; elif [ "$names" = 1 ] && [ "${a#-}" = "$a" ]; then echo "$a" >>"$state/installed"; fi
    done
fi
exit 0
EOF
cat >"$bin/dpkg-query" <<EOF
#!$(command -v bash)
# dpkg-query -W -f=... NAME
name=\${!#}
grep -qxF -- "\$name" "$state/installed" 2>/dev/null && printf 'install ok installed' && exit 0
exit 1
EOF
cat >"$bin/id" <<EOF
#!$(command -v bash)
cat "$state/uid" 2>/dev/null || echo 0
EOF
# sudo resets the environment, as its env_reset default does.
cat >"$bin/sudo" <<EOF
#!$(command -v bash)
echo sudo >>"$state/log"
exec env -i PATH="\$PATH" "\$@"
EOF
cat >"$bin/clang" <<EOF
#!$(command -v bash)
case \$1 in
--version) printf 'Debian clang version 17.0.6 (3)\nTarget: x86_64-pc-linux-gnu\n' ;;
-print-resource-dir) echo "$tmp/resources" ;;
esac
EOF
chmod +x "$bin"/apt-get "$bin"/dpkg-query "$bin"/id "$bin"/sudo "$bin"/clang

# Runs ensure_packages or ensure_clang in a fresh shell with only the stand-ins on PATH; its
# output goes to $tmp/out and $tmp/err, its exit status to $tmp/status.
run() {
    rm -f -- "$state/log"
    local status=0
    # shellcheck disable=SC2016 # expanded by the inner shell
    env -i PATH="$bin" HOME="$tmp" LANGUAGE=ko LANG=C.UTF-8 \
        TARVIK_APT_LOCK_WAIT="${wait:-20}" TARVIK_APT_LOCK_POLL=0.05 \
        bash -c '. "$0" && [ "$(command -v apt-get)" = "$1/apt-get" ] || exit 99; shift; "$@"' \
        "$source_folder/scripts/packages.sh" "$bin" "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
    echo "$status" >"$tmp/status"
}
status_is() { [ "$(cat "$tmp/status")" = "$1" ]; }
calls() { grep -c "^apt-get .*$1" "$state/log" 2>/dev/null || true; }
reset() { rm -f -- "$state"/*; }

# 1. Nothing missing: apt-get is not run at all.
reset
printf '%s\n' alpha beta >"$state/installed"
run ensure_packages alpha beta
check "installed packages: success" status_is 0
check "installed packages: apt-get not run" test ! -e "$state/log"

# 2. The package lists' lock is held for three tries, then free: it waits and installs.
reset
echo 3 >"$state/locked-calls"
run ensure_packages alpha beta
check "lists lock held a while: success" status_is 0
check "lists lock held a while: four updates" test "$(calls update)" = 4
check "lists lock held a while: one install" test "$(calls install)" = 1
check "lists lock held a while: both installed" has "$state/log" "install -y -qq --no-install-recommends alpha beta"
check "lists lock held a while: says it waits, and for whom" \
    has "$tmp/out" "waiting for another package manager (unattended-upgr, process 4242) to finish"
check "lists lock held a while: no apt error shown" lacks "$tmp/err" "E:"
check "apt-get told not to ask, in English" has "$state/log" "DEBIAN_FRONTEND=noninteractive LC_ALL=C LANGUAGE=unset"
check "the first try does not wait inside apt-get" grep -q "^apt-get -o DPkg::Lock::Timeout=0 update" "$state/log"

# 3. The lock stays held: it gives up after the bounded time with the plain message.
reset
echo forever >"$state/locked-calls"
started=$SECONDS
wait=1 run ensure_packages alpha
check "lists lock held on: failure" status_is 1
check "lists lock held on: gives up within the bound" test $((SECONDS - started)) -le 5
check "lists lock held on: tried more than once" test "$(calls update)" -gt 1
check "lists lock held on: no install tried" test "$(calls install)" = 0
check "lists lock held on: says what to do" has "$tmp/err" "Wait for it to finish, then run this command again."
check "lists lock held on: names the holder" has "$tmp/err" "Another package manager is running (unattended-upgr, process 4242)"
check "lists lock held on: no apt error shown" lacks "$tmp/err" "E:"
check "lists lock held on: two lines" test "$(wc -l <"$tmp/err")" = 2

# 4. The dpkg lock is held through the install: the same message, naming that holder.
reset
echo install >"$state/locked-step"
echo forever >"$state/locked-calls"
wait=2 run ensure_packages alpha
check "dpkg lock held on: failure" status_is 1
check "dpkg lock held on: one update" test "$(calls update)" = 1
check "dpkg lock held on: names the holder" has "$tmp/err" "(packagekitd, process 77)"
check "dpkg lock held on: apt-get waits itself after the first try" \
    grep -q "^apt-get -o DPkg::Lock::Timeout=[1-9][0-9]* install" "$state/log"
check "dpkg lock held on: no apt error shown" lacks "$tmp/err" "E:"

# 5. Any other failure is apt's own to tell, at once.
reset
echo "E: Unable to locate package alpha" >"$state/error"
wait=20 run ensure_packages alpha
check "unknown package: failure" status_is 100
check "unknown package: apt's message shown" has "$tmp/err" "E: Unable to locate package alpha"
check "unknown package: no waiting" lacks "$tmp/out" "waiting"
check "unknown package: tried once" test "$(calls install)" = 1

# 6. Not root: through sudo, with the environment set inside it.
reset
echo 1000 >"$state/uid"
run ensure_packages alpha
check "through sudo: success" status_is 0
check "through sudo: sudo used" has "$state/log" sudo
check "through sudo: environment reaches apt-get" has "$state/log" "install -y -qq --no-install-recommends alpha DEBIAN_FRONTEND=noninteractive"

# 7. The clang runtime follows clang's version; one update for both installs.
reset
mkdir -p "$tmp/resources/lib"
run ensure_clang
check "clang runtime: success" status_is 0
check "clang runtime: clang installed" has "$state/installed" clang
check "clang runtime: the runtime of clang 17" has "$state/installed" libclang-rt-17-dev
check "clang runtime: no other version" test "$(grep -c libclang-rt "$state/installed")" = 1
check "clang runtime: one update" test "$(calls update)" = 1

# 8. A runtime already in clang's resource folder (as older releases ship it) is enough.
reset
echo clang >"$state/installed"
mkdir -p "$tmp/resources/lib/linux"
: >"$tmp/resources/lib/linux/libclang_rt.fuzzer-x86_64.a"
run ensure_clang
check "runtime present: success" status_is 0
check "runtime present: apt-get not run" test ! -e "$state/log"

finish_checks
