#!/usr/bin/env bash
# Installs the Debian packages ORVANTE needs, when they are missing: to build
# and run it, a compiler, CMake, Ninja, the decompression libraries and
# PCRE2; with --test, also what the tests, the benchmarks and the
# installation test need. As root it installs them;
# otherwise it says what to install.
set -euo pipefail

packages=(cmake ninja-build g++)
# Compressed text: gzip, bzip2, xz and zstd through their own libraries.
packages+=(zlib1g-dev libbz2-dev liblzma-dev libzstd-dev)
# Regular expressions: PCRE2 with its JIT.
packages+=(libpcre2-dev)
if [ "${1:-}" = "--test" ]; then
    packages+=(pkg-config libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev tmux clang)
    # The real print test: a CUPS scheduler, a PDF queue, pdfinfo, and
    # ipptool to ask the scheduler for a finished job's name.
    packages+=(cups cups-client cups-ipp-utils printer-driver-cups-pdf poppler-utils)
    # The installation test: the manual page read by groff and man, and the
    # Debian package made by cpack with its dependencies from dpkg-shlibdeps
    # and checked by lintian against Debian's rules.
    packages+=(groff-base man-db dpkg-dev file lintian)
    # The search benchmarks set the viewer's search beside ripgrep's.
    packages+=(ripgrep)
    # The layout check of the changed sources.
    packages+=(clang-format)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
