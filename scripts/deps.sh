#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any are missing. Sourced by play.sh and test.sh.
set -euo pipefail

LIPSTICK_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libepoxy-dev libimgui-dev libbullet-dev libtweeny-dev
  libcurl4-openssl-dev libpugixml-dev libcpp-httplib-dev libstb-dev libjpeg-dev libturbojpeg0-dev
  libembree-dev libpixman-1-dev clang-14 libclang-rt-14-dev
  xvfb xauth
)

lipstick_missing_packages() {
  local missing=()
  for p in "${LIPSTICK_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

lipstick_ensure_packages() {
  local missing
  missing=$(lipstick_missing_packages)
  [ -z "$missing" ] && return 0
  echo "Installing missing packages: $missing"
  local runner=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      runner=(sudo)
    else
      echo "error: these packages are missing and I cannot install them (not root, no sudo):" >&2
      echo "  $missing" >&2
      echo "Ask an administrator to run: apt-get install $missing" >&2
      exit 1
    fi
  fi
  if ! "${runner[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
     ! "${runner[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing; then
    echo "error: apt-get could not install: $missing" >&2
    exit 1
  fi
}
