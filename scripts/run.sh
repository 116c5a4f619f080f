#!/usr/bin/env bash
# Builds ORVANTE and runs it in this terminal, in the folder that holds its
# manual (ORVA4.DOC), so that the manual entry of the menu finds it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DORVANTE_TESTS=OFF -DORVANTE_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target orvante
cd "$root"
exec "$root/build/release/orvante"
