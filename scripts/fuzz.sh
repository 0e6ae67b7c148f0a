#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of seconds, side by side on
# the available cores. Everything a run writes stays under the build directory: the corpus it
# grows, its full output and the inputs that made it fail. One summary line per target; a target
# that fails is reported with its sanitizer's message, and the script fails once all have finished.
# QRV_JOBS bounds the targets run at once (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
jobs=${QRV_JOBS:-$(nproc)}
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DQRV_FUZZ=ON -DQRV_TESTS=OFF -DQRV_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$jobs"

# undefined behaviour ends a run as a crash does (the targets are also built not to recover)
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0}

logs="$dir/fuzz-logs"
rm -rf "$logs"
mkdir -p "$logs"

# Runs one target; its exit status goes into the log directory, its output into its log.
run() {
  local target=$1 name
  name=$(basename "$target"); name=${name#fuzz_}
  local corpus="$dir/corpus/$name" artifacts="$dir/fuzz-artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  local seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  local status=0
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" >"$logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$logs/$name.status"
}

shopt -s nullglob
targets=("$dir"/fuzz/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $dir/fuzz"; exit 1; }
echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  run "$target" &
  running=$((running + 1))
done
wait

failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target"); name=${name#fuzz_}
  log="$logs/$name.log"
  status=$(cat "$logs/$name.status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  inputs=$(find "$dir/corpus/$name" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ok, ${runs:-0} runs, $inputs inputs in the corpus"
  else
    failed=$((failed + 1))
    echo "fuzz $name: FAILED (exit status $status), ${runs:-0} runs; full output in $log"
    # the sanitizer's or libFuzzer's own words, and the input that did it
    grep -E '^==[0-9]+== ?ERROR|runtime error:|^SUMMARY:|Test unit written to' "$log" | sed 's/^/  /' || true
  fi
done
if [ "$failed" -gt 0 ]; then
  echo "$failed of ${#targets[@]} fuzz targets failed"
  exit 1
fi
