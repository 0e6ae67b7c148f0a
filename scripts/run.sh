#!/usr/bin/env bash
# Installs what is missing, builds the client and runs it on the sample work directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DQRV_TESTS=OFF -DQRV_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target quorvane
cd data && exec ../build/src/app/quorvane "$@"
