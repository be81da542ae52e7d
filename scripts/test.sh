#!/usr/bin/env bash
# Builds and runs every test, in the default and the sanitizer build. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
lipstick_ensure_packages

jobs=$(nproc 2>/dev/null || echo 2)
status=0
for preset in default asan; do
  echo "== $preset build =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
# Scenes and templates shipped with the game must load cleanly.
./build/default/lipstick --check-scenes
for preset in default asan; do
  echo "== $preset tests =="
  ctest --preset "$preset" -j "$jobs" || status=1
done
exit $status
