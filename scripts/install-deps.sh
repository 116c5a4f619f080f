#!/usr/bin/env bash
# Installs the Debian packages that building and testing ORVANTE need, when
# they are missing. As root it installs them; otherwise it says what to install.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libvterm-dev tmux)
if [ "${1:-}" = "--test" ]; then
    packages+=(clang)
    # The real print test: a CUPS scheduler, a PDF queue, and pdfinfo.
    packages+=(cups cups-client printer-driver-cups-pdf poppler-utils)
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
