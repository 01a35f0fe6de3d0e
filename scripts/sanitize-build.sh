#!/usr/bin/env bash
# Configures and builds build-fuzz/: clang under AddressSanitizer and UndefinedBehaviorSanitizer
# with libFuzzer's coverage, optimised, assertions on. One build serves both the sanitizer pass
# of the test command (every target) and scripts/fuzz.sh (the fuzz targets only), so the
# sources are compiled under the sanitizers once.
#   bash scripts/sanitize-build.sh [target...]     (no target: everything)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${SANITIZE_JOBS:-$(nproc)}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DSAWFIELD_FUZZ=ON -DSAWFIELD_BENCH=OFF >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build-fuzz -j"$jobs" --target "$@"
else
  cmake --build build-fuzz -j"$jobs"
fi
