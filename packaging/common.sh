# Shared by scripts/install.sh and scripts/uninstall.sh (sourced, not run).
# shellcheck shell=bash

# "&" in the replacement of ${var//pattern/replacement} stays an "&".
shopt -u patsub_replacement 2>/dev/null || true

# The icon sizes shipped in source/window/icons, as listed there (the program reads the same list).
# shellcheck disable=SC2034
read -ra icon_sizes <"$(dirname "${BASH_SOURCE[0]}")/../source/window/icons/sizes"

# The name of the list of installed program files kept in the program folder; uninstall
# removes what it lists and nothing else of the program folder unless asked.
# shellcheck disable=SC2034
manifest_name=.tarvik-installed

die() {
    echo "${script_name:-tarvik}: $*" >&2
    exit 1
}

# ${XDG_DATA_HOME:-~/.local/share}; a relative XDG_DATA_HOME is ignored, as the base
# directory rules say.
data_home() {
    local d=${XDG_DATA_HOME:-}
    case $d in
    /*) printf '%s\n' "$d" ;;
    *)
        [ -n "${HOME:-}" ] || die "HOME is not set"
        printf '%s\n' "$HOME/.local/share"
        ;;
    esac
}

# An absolute form of a folder given on the command line, without a trailing slash.
absolute_folder() {
    local p=$1
    case $p in
    *$'\n'*) die "a folder name with a line break is not supported: $p" ;;
    '') die "an empty folder name" ;;
    /*) ;;
    *) p=$PWD/$p ;;
    esac
    while [ "${#p}" -gt 1 ] && [ "${p%/}" != "$p" ]; do p=${p%/}; done
    printf '%s\n' "$p"
}

# The value of a desktop entry's Exec key that runs one program by its absolute path: quoted
# when the path holds anything but plain characters, with the quoting rules of the Exec key
# and then the escapes of a string value on top.
desktop_exec() {
    local s=$1
    case $s in
    *[!A-Za-z0-9/._+-]*)
        s=${s//\\/\\\\}
        s=${s//\"/\\\"}
        s=${s//\`/\\\`}
        s=${s//\$/\\\$}
        s=\"$s\"
        s=${s//\\/\\\\}
        s=${s//%/%%}
        ;;
    esac
    printf '%s\n' "$s"
}

# The value of a string key (TryExec): only the backslash needs escaping.
desktop_string() {
    printf '%s\n' "${1//\\/\\\\}"
}

# The desktop entry for a program folder, from the template.
desktop_entry() {
    local template=$1 program=$2 exec_value try_value text line
    exec_value=$(desktop_exec "$program")
    try_value=$(desktop_string "$program")
    text=
    while IFS= read -r line || [ -n "$line" ]; do
        line=${line//@EXEC@/"$exec_value"}
        line=${line//@TRYEXEC@/"$try_value"}
        text+=$line$'\n'
    done <"$template"
    printf '%s' "$text"
}

# True when a name is one character (as a notes page name is).
one_character() {
    local LC_ALL=C.UTF-8
    [ "${#1}" -eq 1 ]
}

# package_installed and ensure_packages.
# shellcheck source=scripts/packages.sh
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/packages.sh"

# Refreshes the desktop's caches of menu entries and icons where the tools are there. An icon
# cache is only refreshed where one exists: a user's hicolor folder without a cache is read
# directly, and a new cache that nothing else keeps up to date would hide other programs'
# icons later.
refresh_caches() {
    local home=$1
    if command -v update-desktop-database >/dev/null 2>&1 && [ -d "$home/applications" ]; then
        update-desktop-database -q "$home/applications" 2>/dev/null || true
    fi
    if command -v gtk-update-icon-cache >/dev/null 2>&1 &&
        [ -f "$home/icons/hicolor/icon-theme.cache" ]; then
        gtk-update-icon-cache -q -f -t "$home/icons/hicolor" 2>/dev/null || true
    fi
}
