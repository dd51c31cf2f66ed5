#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs one: scripts/fuzz.sh fuzz_NAME [seconds]
# or every target in turn: scripts/fuzz.sh --all [seconds] (what CI does, a
# few seconds each from the seeds, so that a target that no longer builds or
# fails on its seeds fails the run).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${TABRIX_FUZZ_BUILD:-$top/build-fuzz}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTABRIX_FUZZ=ON -DTABRIX_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
target=${1:?name of a fuzz target, or --all}
seconds=${2:-60}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# New finds go to the build's corpus; the seeds under fuzz/corpus (written by
# fuzz_seed_generator and the make_*_seeds programs) are read as well. The
# dictionary fuzz/<target>.dict, where there is one, guides the mutations.
run_one() {
  local name=$1 limit=$2
  local args=(-max_total_time="$limit" -timeout=20 -rss_limit_mb=4096 -artifact_prefix="$build/")
  mkdir -p "$build/corpus/$name"
  [ -f "$top/fuzz/$name.dict" ] && args+=(-dict="$top/fuzz/$name.dict")
  # A fixed seed makes the short runs of --all mutate alike each time, so a
  # find there shows again on the next run instead of by chance.
  [ -n "${3:-}" ] && args+=(-seed="$3")
  local seeds=()
  [ -d "$top/fuzz/corpus/$name" ] && seeds=("$top/fuzz/corpus/$name")
  "$build/bin/$name" "${args[@]}" "$build/corpus/$name" "${seeds[@]}"
}

if [ "$target" = --all ]; then
  failed=()
  for src in "$top"/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    echo "== $name"
    if ! run_one "$name" "$seconds" 1 > "$build/$name.log" 2>&1; then
      tail -n 40 "$build/$name.log"
      failed+=("$name")
    fi
  done
  if ((${#failed[@]})); then
    echo "Fuzz targets that failed: ${failed[*]}" >&2
    exit 1
  fi
else
  run_one "$target" "$seconds"
fi
