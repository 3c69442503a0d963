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
targets=()
for src in tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  [[ $name == fuzz_support ]] || targets+=("${name#fuzz_}")
done
(($# == 0)) || targets=("$@")
pids=()
logs=()
for target in "${targets[@]}"; do
  work=build-fuzz/runs/$target
  mkdir -p "$work/corpus"
  rm -f "$work"/worker-*.log
  [[ ! -d tests/fuzz/corpus/$target ]] || cp -n tests/fuzz/corpus/$target/* "$work/corpus/"
  for ((w = 0; w < workers; w++)); do
    log=$work/worker-$w.log
    # Every input runs in milliseconds; the long time-out only keeps a paused
    # machine from counting as a hang.
    build-fuzz/tests/fuzz/fuzz_$target "$work/corpus" -max_total_time="$seconds" -max_len=2048 -timeout=60 \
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
    grep -E -A30 "ERROR|Property broken|runtime error" "${logs[$i]}" | head -60 || true
  fi
done
# Executions and coverage reached, per target.
for target in "${targets[@]}"; do
  files=(build-fuzz/runs/$target/worker-*.log)
  runs=$(awk '/stat::number_of_executed_units/ {n += $2} END {print n + 0}' "${files[@]}")
  cov=$(grep -hoE '^#[0-9]+.*cov: [0-9]+ ft: [0-9]+' "${files[@]}" | grep -oE 'cov: [0-9]+ ft: [0-9]+' |
    sort -k2,2n -k4,4n | tail -1 || true)
  echo "$target: $runs executions, $cov"
done
exit "$failed"
