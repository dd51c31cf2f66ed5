#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs one: scripts/fuzz.sh fuzz_NAME [seconds]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTABRIX_FUZZ=ON -DTABRIX_TESTS=OFF
cmake --build "$top/build-fuzz" -j "$(nproc)"
target=${1:?name of a fuzz target}
seconds=${2:-60}
mkdir -p "$top/build-fuzz/corpus/$target"
# New finds go to the build's corpus; the seeds under fuzz/corpus (written by
# fuzz_seed_generator) are read as well.
seeds=()
[ -d "$top/fuzz/corpus/$target" ] && seeds=("$top/fuzz/corpus/$target")
"$top/build-fuzz/bin/$target" -max_total_time="$seconds" "$top/build-fuzz/corpus/$target" "${seeds[@]}"
