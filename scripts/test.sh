#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the build under
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails when a test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_build() {
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

run_build "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_build "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DTABRIX_SANITIZE=ON -DTABRIX_BENCH=OFF
# The fuzz targets, built with clang and run a few seconds each from their
# seeds (TABRIX_FUZZ_SECONDS, 0 leaves them out).
fuzz_seconds=${TABRIX_FUZZ_SECONDS:-3}
if [ "$fuzz_seconds" != 0 ]; then
  "$top/scripts/fuzz.sh" --all "$fuzz_seconds"
fi
