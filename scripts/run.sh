#!/usr/bin/env bash
# Sets up, builds and starts tabrix3.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j "$(nproc)" --target tabrix3
exec "$top/build/bin/tabrix3" "$@"
