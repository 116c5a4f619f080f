#!/usr/bin/env bash
# Builds ORVANTE as users build it and runs it in this terminal, in the folder
# you run this from, with the arguments given (bash scripts/run.sh FILE). The
# program finds its manual (ORVA4.DOC) in the source tree when the folder has
# none.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DORVANTE_TESTS=OFF -DORVANTE_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target orvante
exec "$root/build/release/orvante" "$@"
