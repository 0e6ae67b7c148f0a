#!/usr/bin/env bash
# Installs what is missing, builds the client and the sample work directory in the build tree
# (build/data: data/ and what the build makes for it), starts the demo server in the background
# and runs the client there, told the server's port and key. Arguments go to the client; the
# sample's own "--exit-after N" ends it after N seconds. The server ends with the client, on
# Ctrl+C too, and by itself should this script be killed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "${QRV_JOBS:-$(nproc)}" --target quorvane sample_data

# the server writes its port, pid and public key here, its log beside it
info=build/demo-server.info
log=build/demo-server.log
# how long the server may take to make its key and listen: 200 looks, 0.05 s apart
info_polls=200
rm -f "$info"
python3 tools/gameserver --demo --info "$info" --manifest build/data/things/860/things.json \
  --connections 100 --watch-pid $$ >"$log" 2>&1 &
server=$!
stop_server() {
  if kill -0 "$server" 2>/dev/null; then
    kill "$server" 2>/dev/null || true
  fi
  wait "$server" 2>/dev/null || true
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

for _ in $(seq "$info_polls"); do
  [[ -s $info ]] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
field() { sed -n "s/^$1 //p" "$info" 2>/dev/null; }
port=$(field port)
rsa_n=$(field rsa_n)
rsa_e=$(field rsa_e)
if [[ -z $port || -z $rsa_n || -z $rsa_e ]]; then
  echo "run.sh: the demo server did not start; its log ($log):" >&2
  cat "$log" >&2
  exit 1
fi
echo "run.sh: demo server (pid $server) on 127.0.0.1:$port, its log in $log"

# Mesa 22.3's software rasterizer mixes up the channels of plain colour fills after a read-back of
# the screen in its linear path; its general path draws them right (other drivers ignore this)
export LP_PERF=${LP_PERF:-no_rast_linear}
status=0
(cd build/data && ../src/app/quorvane --demo-port "$port" --demo-key "$rsa_n:$rsa_e" "$@") || status=$?
exit "$status"
