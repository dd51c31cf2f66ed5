#!/usr/bin/env bash
# 100,000 rows fetched from SQLite through the connection layer's cursor
# (bench/vrnconn_fetch.cpp) beside unixODBC's isql on the same query and the
# same data source, in rows per second (median of the rounds).
#
# Usage: compare_odbc_fetch.sh [bin folder] [rounds]; scripts/bench.sh must
# have built build-bench first, or pass the folder holding bench_vrnconn.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$top/build-bench/bin}
rounds=${2:-3}
command -v isql >/dev/null || { echo "isql is missing (apt-get install unixodbc)" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export TABRIX_BENCH_ODBC_DIR=$dir ODBCSYSINI=$dir ODBCINI=$dir/odbc.ini

stamp() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$dir/tabrix"; : >"$dir/isql"
for ((i = 1; i <= rounds; ++i)); do
    "$bin/bench_vrnconn" --benchmark_filter='^BM_OdbcCursorFetch100k' --benchmark_format=csv 2>/dev/null |
        awk -F, '/^"BM_OdbcCursorFetch100k/ { print $NF }' | tr -d '"' >>"$dir/tabrix"
    start=$(stamp)
    rows=$(echo "SELECT ID, NAME FROM ROWS100K" | isql -b -d, TabrixBench | wc -l)
    end=$(stamp)
    [ "$rows" -ge 100000 ] || { echo "isql read only $rows rows" >&2; exit 1; }
    echo "$start $end" | awk '{ print 100000 / (($2 - $1) / 1e9) }' >>"$dir/isql"
done
printf 'Fetching 100,000 rows from SQLite over ODBC, rows per second (median of %d)\n' "$rounds"
printf '  tabrix vrnconn cursor  %12.0f\n' "$(median <"$dir/tabrix")"
printf '  unixODBC isql          %12.0f\n' "$(median <"$dir/isql")"
