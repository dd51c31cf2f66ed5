#!/usr/bin/env bash
# Imports the benchmark's dBase and CSV files with Tabrix and with gnumeric's
# ssconvert (to its own format, the least it can write), one run each after
# a warm-up: scripts/bench.sh must have built build-bench first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
TABRIX_BENCH_FILES=$files "$top/build-bench/bin/bench_filters" --benchmark_min_time=1
for f in bench.dbf bench.csv; do
  ssconvert "$files/$f" "$files/out.gnumeric" >/dev/null 2>&1 || true
  start=$(date +%s.%N)
  ssconvert "$files/$f" "$files/out.gnumeric" >/dev/null 2>&1
  end=$(date +%s.%N)
  size=$(stat -c %s "$files/$f")
  echo "ssconvert $f: $(echo "$end - $start" | bc) s, $(echo "$size / ($end - $start) / 1000000" | bc -l | cut -c1-5) MB/s"
done
