#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, ASan and UBSan into build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/packages.sh
bash scripts/deps.sh "${PROGRAM_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
dir=build-fuzz
[ -f "$dir/CMakeCache.txt" ] ||
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DVESK_FUZZ=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target fuzz_targets fuzz_make_corpus
