#!/usr/bin/env bash
# Installs, builds and runs every test: once optimised, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then fuzzes each file reader briefly (it fails only on a crash).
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
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSAWFIELD_SANITIZE=ON -DSAWFIELD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
# Ten levels of autoplay take minutes without optimisation; the optimised run above covers them,
# and AutoplaySmokeThreeLevels plays three under the sanitizers. The kill test (StoreSurvivesKills,
# SAWFIELD_KILLS=N for more than 30 kills) tries the store, not the code: the run above is enough.
(cd build-sanitize && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$jobs" \
  -E "AutoplayTest.WinsTenLevels|StoreSurvivesKills")
# About a minute in all: enough to replay the seeds and the inputs of earlier faults and to
# try some thousands of new ones per target.
bash scripts/fuzz.sh "${SAWFIELD_FUZZ_SECONDS:-20}"
# The game in a web page: its unit tests and the autoplayer under node, the page in headless
# Chromium at a phone's size.
if [ "${SAWFIELD_WEB:-1}" != 0 ]; then
  bash scripts/web-test.sh
fi
