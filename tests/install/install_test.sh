#!/usr/bin/env bash
# The program as users install it, from a release build: `cmake --install`
# into a prefix of its own, the installed program run from another folder
# with its manual opened from the menu, the manual page read by groff and
# man, and the Debian package made by cpack, looked into, its maintainer
# scripts run on a root of the test's own, and checked by lintian against
# Debian's rules.
# Usage: install_test.sh BUILD_DIR (a build configured without the tests).
set -euo pipefail

build=$(realpath "$1")
for tool in tmux groff man cpack dpkg-deb dpkg-shlibdeps lintian update-alternatives; do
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

# --- cmake --install: these files and nothing else
files=(bin/orvante share/doc/orvante/changelog.gz share/doc/orvante/copyright
       share/man/man1/orvante.1.gz share/orvante/ORVA4.DOC)
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
installed=$(cd "$prefix" && find . -type f -o -type l | sort)
expected=$(printf './%s\n' "${files[@]}")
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

# --- the documents: the manual page and the changelog compressed with no
# name or time stamp (gzip -n), the changelog's first entry this version,
# the copyright in Debian's machine-readable form
for compressed in share/man/man1/orvante.1.gz share/doc/orvante/changelog.gz; do
    gzip -t "$prefix/$compressed" || fail "$compressed is not gzip"
    # Bytes 4 to 7 of a gzip header are its time stamp; flag bit 3 a name.
    header=$(od -An -tu1 -N8 "$prefix/$compressed" | tr -s ' ')
    read -r _ _ _ flags t0 t1 t2 t3 <<<"$header"
    [ $((flags & 8)) -eq 0 ] && [ "$t0$t1$t2$t3" = 0000 ] ||
        fail "$compressed carries a name or a time stamp (header:$header)"
done
first_entry=$(gzip -dc "$prefix/share/doc/orvante/changelog.gz" | head -n 1)
[[ $first_entry == "orvante ($version) "* ]] ||
    fail "the changelog's first entry is not version $version: $first_entry"
copyright=$prefix/share/doc/orvante/copyright
[ "$(head -n 1 "$copyright")" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the copyright file is not in the machine-readable format"
grep -q '^Files: \*$' "$copyright" && grep -q '^License: ' "$copyright" ||
    fail "the copyright file has no Files and License for the whole source"

# --- the manual page: clean for groff, shown by man
page=$prefix/share/man/man1/orvante.1.gz
warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1) || fail "groff failed: $warnings"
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
expected=$(printf './usr/%s\n' "${files[@]}")
[ "$contents" = "$expected" ] || fail "the package holds:"$'\n'"$contents"
depends=$(dpkg-deb -f "$deb" Depends)
# The package names alone, one a line ("libc6 (>= 2.34) | libc7" gives two).
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/([^)]*)//; s/^ *//; s/ *$//')
for library in libc6 libstdc++6 libpcre2-8-0; do
    grep -qxF "$library" <<<"$names" || fail "Depends ($depends) does not name $library"
done
grep -q -- '-dev$' <<<"$names" && fail "Depends names a -dev package: $depends"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package has no maintainer"
description=$(dpkg-deb -f "$deb" Description)
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "the package's description has no paragraph: $description"
[ "$(dpkg-deb -f "$deb" Section)" = text ] || fail "the package's section is not text"
[ "$(dpkg-deb -f "$deb" Priority)" = optional ] || fail "the package's priority is not optional"
# --- the package offers the program as the system's pager, below less, and
# withdraws it when it is removed: its maintainer scripts are run on a root
# of the test's own (update-alternatives --root), which holds the package's
# files and a less already registered as less's own package registers it
root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm; do
    [ -x "$work/control/$script" ] || fail "the package has no executable $script"
done
mkdir -p "$root/etc/alternatives" "$root/var/lib/dpkg/alternatives" "$root/var/log" "$work/tools"
printf '#!/bin/sh\nexec %s --root "%s" "$@"\n' "$(command -v update-alternatives)" "$root" \
    >"$work/tools/update-alternatives"
chmod +x "$work/tools/update-alternatives"
in_root() { PATH=$work/tools:$PATH "$@" >"$work/scripts.log" 2>&1 || fail "$* failed: $(cat "$work/scripts.log")"; }
pager_is() {
    [ "$(readlink "$root/usr/bin/pager")" = /etc/alternatives/pager ] &&
        [ "$(readlink "$root/etc/alternatives/pager")" = "$1" ]
}
touch "$root/usr/bin/less"
in_root update-alternatives --install /usr/bin/pager pager /usr/bin/less 77
in_root "$work/control/postinst" configure
query=$(PATH=$work/tools:$PATH update-alternatives --query pager)
ours=$(sed -n '/^Alternative: \/usr\/bin\/orvante$/,/^$/p' <<<"$query")
[ -n "$ours" ] || fail "postinst did not offer orvante as the pager:"$'\n'"$query"
priority=$(sed -n 's/^Priority: //p' <<<"$ours")
[ "$priority" -lt 77 ] || fail "orvante's priority, $priority, is not below less's 77"
grep -qx ' pager.1.gz /usr/share/man/man1/orvante.1.gz' <<<"$ours" ||
    fail "the manual page is not the pager's slave link:"$'\n'"$ours"
pager_is /usr/bin/less || fail "installing took the pager over from less"
# Chosen once nothing ranks above it, its manual page as pager(1).
in_root update-alternatives --remove pager /usr/bin/less
pager_is /usr/bin/orvante || fail "orvante is not the pager once it is the only one"
[ "$(readlink "$root/etc/alternatives/pager.1.gz")" = /usr/share/man/man1/orvante.1.gz ] ||
    fail "pager.1.gz does not lead to orvante's manual page"
in_root "$work/control/prerm" upgrade "$version"
pager_is /usr/bin/orvante || fail "prerm upgrade withdrew the pager"
in_root "$work/control/prerm" remove
if PATH=$work/tools:$PATH update-alternatives --query pager >/dev/null 2>&1; then
    fail "prerm remove left orvante as a pager"
fi
[ ! -e "$root/usr/bin/pager" ] && [ ! -L "$root/usr/bin/pager" ] ||
    fail "prerm remove left /usr/bin/pager behind"
# lintian: no error; its warnings and notes are shown. (It warns of being
# run as root, which says nothing of the package.)
report=$(lintian --fail-on error --display-info "$deb" 2>&1) ||
    fail "lintian finds errors in the package:"$'\n'"$report"
report=$(grep -v '^running with root privileges' <<<"$report" || true)
[ -z "$report" ] || printf 'lintian:\n%s\n' "$report"
echo "installed, run, and packaged: $(basename "$deb") (Depends: $depends)"
