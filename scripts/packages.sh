# Sourced by the other scripts: installs Debian packages that are missing.
#
#   ensure_packages NAME...   installs those of the named packages that are not installed yet
#   ensure_npm                npm (scripts/strokes.sh and the stroke-order file's rebuild test)
#   ensure_locales NAME...    makes those of the named locales (ko_KR.UTF-8...) that are missing
#   ensure_clang              clang, and the compiler runtime of the installed clang's version
#                             (the sanitizer and libFuzzer libraries)
#   program_packages          what building and running the program needs (scripts/setup.sh)
#   test_packages             what the tests need on top (scripts/setup.sh --tests, which
#                             scripts/test.sh runs)
#
# Installs with apt-get, as root or through sudo, running apt-get update first. Another
# package manager holding the package lock (a desktop's software updater, often) is waited for,
# TARVIK_APT_LOCK_WAIT seconds in all (default 300), then it says what to do. Returns non-zero
# when it cannot install.
# shellcheck shell=bash

# shellcheck disable=SC2034
program_packages=(
    # toolchain
    g++ cmake ninja-build pkg-config
    # toolkit and its platform plugins (xcb for a desktop, offscreen for tests); Qt's CMake
    # files look for OpenGL
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
    # the cards tool draws its PDF with cairo (its stroke shapes as a font FreeType reads),
    # lays out its text with pango, and writes the collection of its Anki package with SQLite
    libcairo2-dev libpango1.0-dev libfreetype-dev libsqlite3-dev
    # Korean fonts with full Hanja coverage; fontconfig's library tells every name of a face
    fonts-nanum fonts-nanum-extra fonts-noto-cjk fontconfig libfontconfig-dev
    # install.sh checks the menu entry and refreshes the menu
    desktop-file-utils
)

# clang and its runtime come with ensure_clang.
# shellcheck disable=SC2034
test_packages=(
    googletest libgtest-dev libgmock-dev
    # a display for the window tests and screenshots
    xvfb xauth x11-utils imagemagick
    # the printable cards' pages, looked at as images and for their fonts
    poppler-utils
    # the Anki package, read back with Python's zip and SQLite modules
    python3
    # the Hanja dictionary the character file is rebuilt from
    libhangul-data
    # an independent RTF implementation for the interoperability tests
    libreoffice-writer-nogui
    # the fuzz targets
    clang
    # the window is drawn under ko_KR.UTF-8 and en_US.UTF-8 as well as C.UTF-8 (ensure_locales)
    locales
)

# True when a Debian package is installed.
package_installed() {
    command -v dpkg-query >/dev/null 2>&1 &&
        dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# Set once apt-get update has run in this shell.
tarvik_lists_updated=0

# Runs apt-get ARGS... as root (through sudo when not root). While another package manager
# holds apt's or dpkg's lock it tries again, until TARVIK_APT_LOCK_WAIT seconds have passed
# since the first try. The first try does not wait, so that apt names the lock's holder at
# once; later ones let apt-get wait for the dpkg lock itself (DPkg::Lock::Timeout), for the
# time that is left. apt-get does not wait for the package lists' lock of an update, so that
# one is tried every TARVIK_APT_LOCK_POLL seconds (default 3). apt-get's messages are shown
# unless they only said that the lock was held.
apt_get_waiting() {
    local wait=${TARVIK_APT_LOCK_WAIT:-300} poll=${TARVIK_APT_LOCK_POLL:-3}
    local deadline=$((SECONDS + wait)) root=() err timeout=0 status told=0 holder='' named
    if [ "$(id -u)" -ne 0 ]; then root=(sudo); fi
    err=$(mktemp) || return 1
    while :; do
        # The environment is set inside sudo, which would drop it; apt-get's messages are
        # read in English.
        if "${root[@]}" env -u LANGUAGE LC_ALL=C DEBIAN_FRONTEND=noninteractive \
            apt-get -o DPkg::Lock::Timeout="$timeout" "$@" 2>"$err"; then
            cat -- "$err" >&2
            rm -f -- "$err"
            return 0
        else
            status=$?
        fi
        if ! grep -qE 'Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock' "$err"; then
            cat -- "$err" >&2
            rm -f -- "$err"
            return "$status"
        fi
        # "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 1234 (apt-get)"
        named=$(sed -n 's/.*held by process \([0-9][0-9]*\) (\([^)]*\)).*/\2, process \1/p' "$err" | head -n1)
        [ -z "$named" ] || holder=$named
        [ "$SECONDS" -lt "$deadline" ] || break
        if [ "$told" = 0 ]; then
            echo "waiting for another package manager${holder:+ ($holder)} to finish, at most $wait s"
            told=1
        fi
        sleep "$poll"
        timeout=$((deadline - SECONDS))
        [ "$timeout" -ge 0 ] || timeout=0
    done
    rm -f -- "$err"
    echo "Another package manager is running${holder:+ ($holder)}: a software updater, perhaps." >&2
    echo "Wait for it to finish, then run this command again." >&2
    return 1
}

ensure_packages() {
    local missing=() p
    for p in "$@"; do
        package_installed "$p" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing ${missing[*]}"
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
        echo "need root or sudo to install ${missing[*]}" >&2
        return 1
    fi
    if [ "$tarvik_lists_updated" != 1 ]; then
        apt_get_waiting update -qq || return 1
        tarvik_lists_updated=1
    fi
    apt_get_waiting install -y -qq --no-install-recommends "${missing[@]}"
}

# npm: Debian's nodejs and npm, unless an npm is on PATH already (a Node.js from elsewhere
# brings its own, and Debian's npm package conflicts with it).
ensure_npm() {
    command -v npm >/dev/null 2>&1 && return 0
    ensure_packages nodejs npm
}

# True when the locale NAME (ko_KR.UTF-8) is installed; locale -a spells it ko_KR.utf8.
locale_installed() {
    local want
    want=$(printf '%s' "$1" | tr '[:upper:]' '[:lower:]' | sed 's/utf-8$/utf8/')
    locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qxF -- "$want"
}

# Makes each named locale (LANGUAGE_TERRITORY.UTF-8) that is missing, with localedef from the
# locales package, as root or through sudo.
ensure_locales() {
    local name root=()
    if [ "$(id -u)" -ne 0 ]; then root=(sudo); fi
    for name in "$@"; do
        locale_installed "$name" && continue
        ensure_packages locales || return 1
        echo "making the locale $name"
        "${root[@]}" localedef -i "${name%%.*}" -f UTF-8 "$name" || {
            echo "could not make the locale $name" >&2
            return 1
        }
    done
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
