#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once in an
# ordinary build, the fuzz targets for a short while, and the suite again built
# with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/deps.sh "${PROGRAM_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

bash scripts/build.sh build -DVESK_BUILD_TESTS=ON -DVESK_BUILD_BENCH=ON
ctest --test-dir build --output-on-failure -j "$jobs"
# ctest runs each case in a process of its own; each test program also
# passes whole in one, so no test leans on what another left behind. (A build
# folder made before build/tests held the programs alone has other files there.)
for program in build/tests/test_*; do
  [[ -f $program && -x $program ]] || continue
  "$program" --gtest_brief=1
done

# Each libFuzzer target for a short while (tests/fuzz/run.sh for longer runs).
bash tests/fuzz/run.sh 20

bash scripts/build.sh build-asan -DVESK_SANITIZE=ON -DVESK_BUILD_BENCH=OFF
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs"
