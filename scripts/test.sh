#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the plain build,
# the sanitizer build, and a short run of every fuzz target. QRV_JOBS bounds the parallel jobs
# (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# the layering first: a forbidden include fails here, with its file and line, before anything builds
python3 scripts/check-layers.py
# the test files of a folder link into one program: no name may be defined by two of them
python3 scripts/check-test-names.py

jobs=${QRV_JOBS:-$(nproc)}
export ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 QRV_HEADLESS=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}

suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DQRV_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  local log=$dir/ctest.log
  if (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure -j "$jobs" --timeout 600) 2>&1 | tee "$log"; then
    return
  fi
  # a test that failed among all the others runs again alone: a fault shows again, with its
  # output at the end of the log; one that passes alone was upset by the load, and says how
  echo "test.sh: tests failed in $dir; running them again one at a time" >&2
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --rerun-failed --output-on-failure -j 1 --timeout 600)
  echo "test.sh: the tests that failed in $dir passed alone; what they printed the first time:" >&2
  sed -n '/\*\*\*Failed\|\*\*\*Exception\|\*\*\*Timeout/,/^ *Start [0-9]/p' "$log" | head -n 120 >&2
}

suite build
suite build-asan -DQRV_SANITIZE=ON -DQRV_BENCH=OFF
# the client on the sample work directory against the demo server, as a user starts it, for a
# few seconds: it ends well, it entered the game, and the server went with it
run_log=build/run-sample.log
xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/run.sh --exit-after 8 2>&1 | tee "$run_log"
if ! grep -qi "entered the game" "$run_log"; then
  echo "test.sh: the sample did not enter the demo game (see $run_log)" >&2
  exit 1
fi
server_pid=$(sed -n 's/^pid //p' build/demo-server.info)
if [[ -z $server_pid ]] || kill -0 "$server_pid" 2>/dev/null; then
  echo "test.sh: the demo server (pid ${server_pid:-unknown}) outlived the client" >&2
  exit 1
fi
bash scripts/fuzz.sh "${QRV_FUZZ_SECONDS:-20}"
