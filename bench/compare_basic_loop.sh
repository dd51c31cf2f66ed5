#!/usr/bin/env bash
# The BASIC loop of 10 million integer additions (bench/basic_loop.cpp)
# beside the same loop in bwbasic (Debian package bwbasic), one after the
# other, each the median of the rounds in seconds.
#
# Usage: compare_basic_loop.sh [bin folder] [rounds]; scripts/bench.sh must
# have built build-bench first, or pass the folder holding bench_basic.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build-bench/bin}
rounds=${2:-3}
command -v bwbasic >/dev/null || { echo "bwbasic is missing (apt-get install bwbasic)" >&2; exit 1; }
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
cat >"$files/loop.bas" <<'BAS'
10 S = 0
20 FOR I = 1 TO 10000000
30 S = S + 1
40 NEXT I
50 PRINT S
60 SYSTEM
BAS

stamp() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$files/tabrix"; : >"$files/bwbasic"
for ((i = 1; i <= rounds; ++i)); do
    "$bin/bench_basic" --benchmark_filter='^BM_BasicIntegerLoop' --benchmark_format=csv 2>/dev/null |
        awk -F, '/^"BM_BasicIntegerLoop/ { print $3 / 1000 }' >>"$files/tabrix"
    start=$(stamp)
    (cd "$files" && bwbasic loop.bas >"$files/out.txt" 2>&1 </dev/null)
    end=$(stamp)
    grep -q 10000000 "$files/out.txt" || { echo "bwbasic did not finish the loop" >&2; cat "$files/out.txt" >&2; exit 1; }
    echo "$start $end" | awk '{ print ($2 - $1) / 1e9 }' >>"$files/bwbasic"
done
printf 'For loop of 10 million integer additions, seconds (median of %d)\n' "$rounds"
printf '  tabrix mdbasic  %8.3f\n' "$(median <"$files/tabrix")"
printf '  bwbasic         %8.3f\n' "$(median <"$files/bwbasic")"
