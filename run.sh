#!/usr/bin/env bash
# Builds the release configuration and starts the client.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOBU_BUILD_TESTS=OFF
cmake --build build
exec ./build/app/kobu "$@"
