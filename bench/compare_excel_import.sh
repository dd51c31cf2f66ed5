#!/usr/bin/env bash
# The Excel import of the recalculation workload (bench/excel_import.cpp)
# next to gnumeric's ssconvert to CSV and python3-xlrd's parse of the same
# file, in one run: scripts/bench.sh must have built build-bench first
# (or pass the bench binary as $1).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build-bench/bin/bench_excel}
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
TABRIX_BENCH_FILES=$files "$bin" --benchmark_min_time=1
xls=$files/tabrix_excel_recalc.xls
stamp() { date +%s.%N; }
start=$(stamp); ssconvert "$xls" "$files/out.csv" >/dev/null 2>&1; end=$(stamp)
echo "ssconvert to CSV: $(echo "($end - $start) * 1000" | bc) ms"
start=$(stamp); ssconvert --recalc "$xls" "$files/out2.csv" >/dev/null 2>&1; end=$(stamp)
echo "ssconvert --recalc to CSV: $(echo "($end - $start) * 1000" | bc) ms"
start=$(stamp); /usr/bin/python3 -c "import xlrd,sys; xlrd.open_workbook(sys.argv[1])" "$xls"; end=$(stamp)
echo "python3-xlrd open_workbook: $(echo "($end - $start) * 1000" | bc) ms"
