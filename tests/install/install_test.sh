#!/usr/bin/env bash
# The program as users install it, from a release build: `cmake --install`
# into a prefix of its own, the installed program run from another folder
# with its manual opened from the menu, the manual page read by groff and
# man, and the Debian package made by cpack and looked into.
# Usage: install_test.sh BUILD_DIR (a build configured without the tests).
set -euo pipefail

build=$(realpath "$1")
for tool in tmux groff man cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
session=orvante-install-$$
cleanup() {
    tmux -L "$session" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    [ -f "$work/screen.txt" ] && cat "$work/screen.txt" >&2
    exit 1
}

# --- cmake --install: the three files and nothing else
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
installed=$(cd "$prefix" && find . -type f -o -type l | sort)
expected=$(printf '%s\n' ./bin/orvante ./share/man/man1/orvante.1 ./share/orvante/ORVA4.DOC)
[ "$installed" = "$expected" ] || fail "installed files:"$'\n'"$installed"$'\n'"expected:"$'\n'"$expected"
[ -x "$prefix/bin/orvante" ] || fail "bin/orvante is not executable"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in the build's cache"
[ "$("$prefix/bin/orvante" --version)" = "orvante $version" ] || fail "--version does not say $version"

# --- the installed program, started in a folder without a manual, finds its own
mkdir "$work/elsewhere"
manual_line=$(head -n 1 "$prefix/share/orvante/ORVA4.DOC" | tr -d '\r')
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/tmux_pane.sh"
tmux_ new-session -d -s main -x 80 -y 25 -c "$work/elsewhere" \
    "env -u COLORTERM TERM=xterm-256color '$prefix/bin/orvante'; sleep 30"
wait_for "Please Wait" 15
keys Space
wait_for "ORVANTE(c) MENU" 5
keys End Enter  # ORVANTE User Manual
wait_for "ORVANTE(c) USERS MANUAL" 5
wait_for "$manual_line" 5
screen | grep -qF "Opening File Error" && fail "the manual was not found"
# The frame names the installed copy by its DOS path.
screen | grep -qF '\SHARE\ORVANTE\ORVA4.DOC ]' || fail "the frame does not name the installed manual"
keys Escape
wait_for "ORVANTE(c) MENU" 5
rm -f "$work/screen.txt"

# --- the manual page: clean for groff, shown by man
page=$prefix/share/man/man1/orvante.1
warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff -man -ww -z reports:"$'\n'"$warnings"
shown=$(MANWIDTH=80 man -l "$page" 2>&1) || fail "man -l failed: $shown"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS PRINTING ENVIRONMENT FILES "EXIT STATUS" \
    EXAMPLES; do
    grep -qx "$section" <<<"$shown" || fail "the manual page has no $section section"
done
grep -qF "orvante $version" <<<"$shown" || fail "the manual page does not carry version $version"

# --- the Debian package
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" \
    >"$work/cpack.log" 2>&1) || fail "cpack -G DEB failed: $(cat "$work/cpack.log")"
deb=$work/package/orvante_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$work/package")"
contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -v '/$' | sort)
expected=$(printf '%s\n' ./usr/bin/orvante ./usr/share/man/man1/orvante.1 ./usr/share/orvante/ORVA4.DOC)
[ "$contents" = "$expected" ] || fail "the package holds:"$'\n'"$contents"
depends=$(dpkg-deb -f "$deb" Depends)
# The package names alone, one a line ("libc6 (>= 2.34) | libc7" gives two).
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/([^)]*)//; s/^ *//; s/ *$//')
for library in libc6 libstdc++6; do
    grep -qxF "$library" <<<"$names" || fail "Depends ($depends) does not name $library"
done
grep -q -- '-dev$' <<<"$names" && fail "Depends names a -dev package: $depends"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package has no maintainer"
description=$(dpkg-deb -f "$deb" Description)
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "the package's description has no paragraph: $description"
echo "installed, run, and packaged: $(basename "$deb") (Depends: $depends)"
