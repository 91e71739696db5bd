#!/usr/bin/env bash
# Builds the release configuration, starts the sync server with the demo data on
# 127.0.0.1:9000 and the client against it; the server stops when the client ends.
set -euo pipefail
cd "$(dirname "$0")"

# A second start must not touch the running program, its database or its log.
if (exec 3<>/dev/tcp/127.0.0.1/9000) 2>/dev/null; then
    echo "Port 9000 on 127.0.0.1 is in use (is KOBU already running?)" >&2
    exit 1
fi

./scripts/install-deps.sh
# The demo build trusts the demo's update key, so the demo server's update is offered.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOBU_BUILD_TESTS=OFF \
    "-DKOBU_UPDATE_PUBLIC_KEY=$(cat data/demo/update-key/demo-update-key.pub)"
cmake --build build

data_home="${KOBU_APPDATA:-${XDG_DATA_HOME:-$HOME/.local/share}}"
db="$data_home/kobu-sync-server/kobu-sync.sqlite"
mkdir -p "$(dirname "$db")"
log="$(mktemp "${TMPDIR:-/tmp}/kobu-sync-server.XXXXXX.log")"

./build/server/kobu-sync-server --listen 127.0.0.1 --port 9000 --db "$db" --demo >"$log" 2>&1 &
server_pid=$!
stop_server() {
    if kill -0 "$server_pid" 2>/dev/null; then
        kill -TERM "$server_pid"
        wait "$server_pid" || true
    fi
}
trap stop_server EXIT

# Wait until the server listens (or has given up).
for _ in $(seq 1 100); do
    grep -q "listening on" "$log" 2>/dev/null && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        echo "kobu-sync-server did not start:" >&2
        cat "$log" >&2
        exit 1
    fi
    sleep 0.2
done
grep -q "listening on" "$log" || { echo "kobu-sync-server did not start in time" >&2; cat "$log" >&2; exit 1; }
echo "kobu-sync-server runs on 127.0.0.1:9000 (database $db, log $log)"

./build/app/kobu /host=127.0.0.1 /port=9000 "$@"
