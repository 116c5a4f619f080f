#!/usr/bin/env bash
# Checks that the C++ sources changed are in the layout of the repository's
# .clang-format, and shows how they differ when not. Changed means: on a
# branch, since it left main (what landing it would bring); on main itself
# (CI's clean clone), in its last 20 commits or as many as the clone holds;
# in both, what the work tree changes besides. Files nobody touched are not
# looked at, so a formatter of another version judges only new work.
# Usage: check-format.sh [BASE] (a commit to compare with instead).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 1; }

base=${1:-}
if [ -z "$base" ]; then
    head=$(git rev-parse HEAD)
    fork=$(git merge-base HEAD main 2>/dev/null || true)
    if [ -n "$fork" ] && [ "$fork" != "$head" ]; then
        base=$fork
        echo "changed since this branch left main ($(git rev-parse --short "$base"))"
    else
        base=$(git rev-list --max-count=21 HEAD | tail -n 1)
        echo "changed in the last commits, since $(git rev-parse --short "$base")"
    fi
fi

mapfile -t files < <({
    git diff --name-only --diff-filter=ACMR "$base" --
    git ls-files --others --exclude-standard
} | grep -E '\.(cpp|h|cc|hpp)$' | sort -u)

bad=0
for file in "${files[@]}"; do
    [ -f "$file" ] || continue
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        bad=$((bad + 1))
        echo "not in the layout of .clang-format: $file (clang-format -i $file)"
        diff -u "$file" <(clang-format "$file") | sed '1,2d' || true
    fi
done
echo "${#files[@]} changed source files, $bad not in the layout of .clang-format"
[ "$bad" -eq 0 ]
