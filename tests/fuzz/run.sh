#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS (default 20) with WORKERS
# processes per target (default 1), all targets (or those named) at once.
# Fails when any target finds a crash, a leak or a sanitizer report; the input
# that caused it is kept in build-fuzz/runs/<target>/.
# Usage: run.sh [SECONDS] [WORKERS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
workers=${2:-1}
shift $(($# < 2 ? $# : 2))
bash tests/fuzz/build.sh >/dev/null
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
targets=(packet_stream field_readers conversions identification)
(($# == 0)) || targets=("$@")
pids=()
logs=()
for target in "${targets[@]}"; do
  work=build-fuzz/runs/$target
  mkdir -p "$work/corpus"
  cp -n tests/fuzz/corpus/$target/* "$work/corpus/"
  for ((w = 0; w < workers; w++)); do
    log=$work/worker-$w.log
    build-fuzz/tests/fuzz/fuzz_$target "$work/corpus" -max_total_time="$seconds" -max_len=2048 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/" >"$log" 2>&1 &
    pids+=($!)
    logs+=("$log")
  done
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "FAILED: ${logs[$i]}"
    grep -E -A30 "ERROR|Property broken|runtime error" "${logs[$i]}" | head -60
  fi
done
# Executions and coverage reached, per target.
for target in "${targets[@]}"; do
  runs=$(cat build-fuzz/runs/$target/worker-*.log | awk '/stat::number_of_executed_units/ {n += $2} END {print n + 0}')
  cov=$(cat build-fuzz/runs/$target/worker-*.log | grep -E '^#[0-9]+.*cov:' | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+')
  echo "$target: $runs executions, $cov"
done
exit "$failed"
