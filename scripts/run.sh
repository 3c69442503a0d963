#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests), and starts Vesk.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/deps.sh "${PROGRAM_PACKAGES[@]}"
options=()
[ -f build/CMakeCache.txt ] || options=(-DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF)
mkdir -p build
echo "Building Vesk…"
if ! bash scripts/build.sh build "${options[@]}" --target vesk >build/run-build.log 2>&1; then
  cat build/run-build.log >&2
  echo "The build failed (log: build/run-build.log)." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting under Xvfb." >&2
  bash scripts/deps.sh xvfb xauth
  exec xvfb-run -a ./build/vesk "$@"
fi
exec ./build/vesk "$@"
