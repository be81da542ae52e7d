#!/usr/bin/env bash
# Builds the game if needed and plays it. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
lipstick_ensure_packages
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc 2>/dev/null || echo 2)" --target lipstick
exec ./build/default/lipstick "$@"
