#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from what clang-format makes
# of it under the project's .clang-format, naming each such file. With --fix
# it rewrites those files instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(--dry-run --Werror)
[ "${1:-}" = --fix ] && mode=(-i)

report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 64 clang-format "${mode[@]}" 2>"$report"; then
  echo "Files that clang-format would change (run tools/format-check.sh --fix):"
  grep -oE '^[^:]+\.(c|cpp|h):[0-9]+:[0-9]+: error' "$report" | cut -d: -f1 | sort -u
  exit 1
fi
