#!/usr/bin/env bash
# Installs, builds and plays the bundled levels headless with the autoplayer, printing one
# line per level and a summary of what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target sawfield
./build/sawfield sim --fresh --autoplay --levels 10 "$@"
