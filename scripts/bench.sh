#!/usr/bin/env bash
# Builds and runs the benchmarks: scripts/bench.sh [benchmark program] [google benchmark flags]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABRIX_TESTS=OFF
cmake --build "$top/build-bench" -j "$(nproc)"
if (($#)); then
  prog=$1; shift
  exec "$top/build-bench/bin/$prog" "$@"
fi
for b in "$top"/build-bench/bin/bench_*; do "$b"; done
