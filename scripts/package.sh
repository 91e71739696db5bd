#!/usr/bin/env bash
# Builds the Debian packages kobu and kobu-sync-server (Release) into build-package/.
# The client trusts updates signed with the key whose public half is in
# KOBU_UPDATE_PUBLIC_KEY (Base64, as scripts/make-update-key.sh prints it); without it
# the packaged client offers no updates.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOBU_BUILD_TESTS=OFF \
    -DKOBU_BUILD_BENCH=OFF -DKOBU_SANITIZE=OFF "-DKOBU_UPDATE_PUBLIC_KEY=${KOBU_UPDATE_PUBLIC_KEY:-}"
cmake --build build-package
(cd build-package && cpack -G DEB)
ls -1 build-package/*.deb
