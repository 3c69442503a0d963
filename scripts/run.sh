#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vesk.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/deps.sh "${BUILD_PACKAGES[@]}"
bash scripts/build.sh build
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting under Xvfb." >&2
  bash scripts/deps.sh xvfb xauth
  exec xvfb-run -a ./build/vesk "$@"
fi
exec ./build/vesk "$@"
