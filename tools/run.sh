#!/usr/bin/env bash
# Sets the machine up, builds the optimised tree and runs the main program.
# Until the game's executable exists that is the benchmark suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
for bench in $(find build/default/bench -type f -name 'bench_*' -perm -u+x | sort); do
  echo "== $bench"
  "$bench" "$@"
done
