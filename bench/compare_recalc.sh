#!/usr/bin/env bash
# The full recalculation of the bench document (bench/formula_recalc.cpp,
# BM_FullRecalc: 8192 rows, 81,920 formulas) next to gnumeric's
# recalculation of the same formulas, in one run of interleaved rounds.
#
# gnumeric reads the BIFF5 workbook that bench/excel_import.cpp writes (the
# formulas with their stored values): ssconvert to CSV without --recalc is
# its load (and the CSV writing), ssconvert --recalc the load, a full
# recalculation and the writing; the difference of the two is its
# recalculation. Each figure is the median of the rounds.
#
# Usage: compare_recalc.sh [bin folder] [rounds]; scripts/bench.sh must have
# built build-bench first, or pass the folder holding bench_formula and
# bench_excel.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build-bench/bin}
rounds=${2:-5}
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT

# The workbook, written once by the import benchmark.
TABRIX_BENCH_FILES=$files "$bin/bench_excel" --benchmark_filter=BM_ImportExcelRecalcWorkload \
    --benchmark_min_time=0.01 >/dev/null
xls=$files/tabrix_excel_recalc.xls
[ -s "$xls" ] || { echo "ssconvert wrote no workbook" >&2; exit 1; }

stamp() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$files/tabrix" ; : >"$files/load" ; : >"$files/recalc"
for ((i = 1; i <= rounds; ++i)); do
    "$bin/bench_formula" --benchmark_filter='^BM_FullRecalc$' --benchmark_min_time=0.5 \
        --benchmark_format=csv 2>/dev/null | awk -F, '/^"BM_FullRecalc"/ { print $3 }' >>"$files/tabrix"
    start=$(stamp); ssconvert "$xls" "$files/plain.csv" >/dev/null 2>&1; end=$(stamp)
    plain=$(( (end - start) / 1000 ))
    start=$(stamp); ssconvert --recalc "$xls" "$files/recalc.csv" >/dev/null 2>&1; end=$(stamp)
    full=$(( (end - start) / 1000 ))
    echo "$plain" | awk '{ print $1 / 1000 }' >>"$files/load"
    echo "$full $plain" | awk '{ print ($1 - $2) / 1000 }' >>"$files/recalc"
done

echo "rounds: $rounds (medians, ms)"
echo "tabrix full recalculation (BM_FullRecalc): $(median <"$files/tabrix")"
echo "gnumeric load of the workbook (ssconvert to CSV): $(median <"$files/load")"
echo "gnumeric recalculation (ssconvert --recalc minus the load): $(median <"$files/recalc")"
