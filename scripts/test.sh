#!/usr/bin/env bash
# Installs, builds and runs every test: once optimised, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then fuzzes each file reader briefly from that same sanitizer
# build (it fails only on a crash).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/format-check.sh
# The includes against the layers of docs/architecture.md, before any build.
bash scripts/layers.sh
jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAWFIELD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
# The tests again under AddressSanitizer and UndefinedBehaviorSanitizer (clang, optimised,
# assertions on), in the build the fuzz targets come from. The kill test (StoreSurvivesKills,
# SAWFIELD_KILLS=N for more than 30 kills) tries the store, not the code: the run above is enough.
SANITIZE_JOBS="$jobs" bash scripts/sanitize-build.sh
(cd build-fuzz && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs" -E "StoreSurvivesKills")
# About a minute in all: enough to replay the seeds and the inputs of earlier faults and to
# try some thousands of new ones per target.
bash scripts/fuzz.sh "${SAWFIELD_FUZZ_SECONDS:-20}"
# The game in a web page: its unit tests and the autoplayer under node, the page in headless
# Chromium at a phone's size.
if [ "${SAWFIELD_WEB:-1}" != 0 ]; then
  bash scripts/web-test.sh
fi
