#!/usr/bin/env bash
# Configures and builds into a build directory:
#   build.sh DIR [cmake -D options...] [--target NAME...]
# A directory is configured once; it is configured again only when an option
# given differs from what its cache holds (the run command configures without
# the tests, the test command turns them on).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
options=()
targets=()
while (($#)); do
  if [ "$1" = --target ]; then
    targets+=(--target "$2")
    shift 2
  else
    options+=("$1")
    shift
  fi
done
configure=0
if [ ! -f "$dir/CMakeCache.txt" ]; then
  configure=1
else
  for option in "${options[@]}"; do
    [[ $option == -D*=* ]] || continue
    name=${option#-D}
    name=${name%%=*}
    name=${name%%:*}
    grep -qx "$name:[A-Z]*=${option#*=}" "$dir/CMakeCache.txt" || configure=1
  done
fi
((!configure)) || cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
