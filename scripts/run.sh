#!/usr/bin/env bash
# Installs what is missing, builds the client and the sample work directory in the build tree
# (build/data: data/ and the font drawn at build time) and runs the client there. Arguments go to
# the client; the sample's own "--exit-after N" ends it after N seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${QRV_JOBS:-$(nproc)}" --target quorvane sample_data
# Mesa 22.3's software rasterizer mixes up the channels of plain colour fills after a read-back of
# the screen in its linear path; its general path draws them right (other drivers ignore this)
export LP_PERF=${LP_PERF:-no_rast_linear}
cd build/data && exec ../src/app/quorvane "$@"
